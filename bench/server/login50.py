#!/usr/bin/env python3
"""Fifty game clients logging in together: login50.py PORT [make].
Each client has its own account and its own address (through the trusted
proxy header: start the server with --trusted-proxy 127.0.0.1). With
"make" the accounts are made (or logged in), one after another; without,
every client logs in at the same moment on its own connection, and the time
of each answer is reported (p50, p99, the slowest) with how many got in and
how many were told to wait. run.sh measures the lists' latency meanwhile."""
import http.client
import sys
import threading
import time

BOUNDARY = "quillologin"
CLIENTS = 50


def form(fields):
    parts = ["--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n" % (BOUNDARY, k, v)
             for k, v in fields.items()]
    return ("".join(parts) + "--%s--\r\n" % BOUNDARY).encode()


def login(port, n):
    """The first answer byte and the seconds it took."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    headers = {"Content-Type": "multipart/form-data; boundary=" + BOUNDARY, "X-Real-IP": "10.50.%d.%d" % (n // 250, n % 250 + 1)}
    body = form({"user_name": "client%d" % n, "user_password": "pw%d" % n})
    start = time.monotonic()
    connection.request("POST", "/quillo/test_login.php", body, headers)
    answer = connection.getresponse().read()
    took = time.monotonic() - start
    connection.close()
    return answer[:1].decode(errors="replace"), took


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    port = int(sys.argv[1])
    if sys.argv[2:] == ["make"]:
        for n in range(CLIENTS):
            login(port, n)
        return
    clients = CLIENTS
    results = [None] * clients
    ready = threading.Barrier(clients)

    def client(n):
        ready.wait()
        results[n] = login(port, n)

    threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
    start = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    whole = time.monotonic() - start
    times = [took * 1000 for _, took in results]
    answers = [said for said, _ in results]
    print("%d logins at once: %d in, %d told to wait, %d other; p50 %.0f ms, p99 %.0f ms, slowest %.0f ms, "
          "all done in %.1f s" % (clients, answers.count("0"), answers.count("3"),
                                  clients - answers.count("0") - answers.count("3"), percentile(times, 0.5),
                                  percentile(times, 0.99), max(times), whole))


if __name__ == "__main__":
    main()

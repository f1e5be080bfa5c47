#!/usr/bin/env python3
"""Sends COUNT list requests of one kind on one keep-alive connection, as
list.lua builds them (pages spread over the first 50, or the first PAGES):
requests.py PORT KIND COUNT. For instruction counts under callgrind, where
a fixed number of requests matters more than a rate."""
import http.client
import os
import sys

FIELDS = {
    "newest": {"TITLE": "", "OPTION": "1"},
    "rated": {"TITLE": "", "OPTION": "2"},
    "search": {"TITLE": "Meadow", "OPTION": "1"},
    "author": {"TITLE": "", "OPTION": "3", "BY_WHOM": "author7"},
}
BOUNDARY = "quillobench"


def form(kind, page):
    fields = dict(FIELDS[kind], page=str(page))
    parts = ["--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n" % (BOUNDARY, k, v)
             for k, v in fields.items()]
    return ("".join(parts) + "--%s--\r\n" % BOUNDARY).encode()


def main():
    port, kind, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    pages = int(os.environ.get("PAGES", "50"))
    connection = http.client.HTTPConnection("127.0.0.1", port)
    headers = {"Content-Type": "multipart/form-data; boundary=" + BOUNDARY}
    for n in range(count):
        # The server closes a connection after 100 requests.
        if n % 100 == 0:
            connection.close()
        connection.request("POST", "/quillo/test_getlevels.php", form(kind, n % pages + 1), headers)
        answer = connection.getresponse()
        body = answer.read()
        if answer.status != 200 or body[:1] != b"0":
            sys.exit("request %d: status %d, answer %r" % (n, answer.status, body[:8]))


if __name__ == "__main__":
    main()

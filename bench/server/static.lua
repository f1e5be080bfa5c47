-- nginx serving a file of the list answer's size: the yardstick.
wrk.method = "GET"
done = function(summary, latency, requests)
  io.write(string.format("nginx static: %.0f req/s, p50 %.2f ms, p99 %.2f ms\n",
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000))
end

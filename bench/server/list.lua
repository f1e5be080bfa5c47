-- One list request as the game sends it (a multipart form), chosen by the
-- environment: LIST=newest|rated|search|author. Pages are spread over the
-- first PAGES pages so the answers are not all the same page.
local kind = os.getenv("LIST") or "newest"
local pages = tonumber(os.getenv("PAGES") or "50")
local fields = {
  newest = { TITLE = "", OPTION = "1" },
  rated  = { TITLE = "", OPTION = "2" },
  search = { TITLE = "Meadow", OPTION = "1" },
  author = { TITLE = "", OPTION = "3", BY_WHOM = "author7" },
}
local boundary = "quillobench"
wrk.method = "POST"
wrk.headers["Content-Type"] = "multipart/form-data; boundary=" .. boundary

local function form(page)
  local parts = {}
  for name, value in pairs(fields[kind]) do
    parts[#parts + 1] = "--" .. boundary .. "\r\nContent-Disposition: form-data; name=\"" .. name ..
                        "\"\r\n\r\n" .. value .. "\r\n"
  end
  parts[#parts + 1] = "--" .. boundary .. "\r\nContent-Disposition: form-data; name=\"page\"\r\n\r\n" ..
                      page .. "\r\n--" .. boundary .. "--\r\n"
  return table.concat(parts)
end

local page = 0
request = function()
  page = page % pages + 1
  return wrk.format(nil, "/quillo/test_getlevels.php", nil, form(page))
end

done = function(summary, latency, requests)
  io.write(string.format("%s: %.0f req/s, p50 %.2f ms, p99 %.2f ms, errors %d\n", kind,
    summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, summary.errors.status + summary.errors.connect +
    summary.errors.read + summary.errors.write + summary.errors.timeout))
end

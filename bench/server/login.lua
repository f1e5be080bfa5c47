-- A login storm: every request logs in (each one an Argon2 verification),
-- from many addresses through the trusted-proxy header so no rate limit
-- cuts it short.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
local n = 0
request = function()
  n = n + 1
  wrk.headers["X-Real-IP"] = "10.9." .. (n % 250) .. "." .. (n % 199)
  return wrk.format(nil, "/quillo/test_login.php", nil, "user_name=storm" .. (n % 50) .. "&user_password=pw")
end

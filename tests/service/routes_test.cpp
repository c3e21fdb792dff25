// Plain routes for the tests of the HTTP client and of the stand-in itself.
#include "ServiceStandIn.h"
#include "routes.h"

#include <random>

namespace svc {

namespace {

std::string FreshToken()
{
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i)
        token += digits[random() % 16];
    return token;
}

} // namespace

void RegisterTest(ServiceStandIn& service)
{
    service.Route("", "/echo", [](Call&, httplib::Response& res) { res.set_content("OK", "text/plain"); });

    service.Route("", "/blob/([0-9]{1,12})", [](Call& call, httplib::Response&) {
        call.Stream(std::stoull(call.matches[0]), "application/octet-stream",
                    [](uint64_t offset, char* buffer, size_t count) {
                        for (size_t i = 0; i < count; ++i)
                            buffer[i] = static_cast<char>(BlobByte(offset + i));
                    });
    });

    // The parts were read and stored (or dropped with ?discard=1) before the handler runs.
    service.Route("POST", "/sink", [](Call& call, httplib::Response& res) {
        res.set_content("OK " + std::to_string(call.record.parts.size()), "text/plain");
    });

    // A login sets a fresh session cookie; ?nocookie=1 answers without one.
    service.Route("POST", "/login", [](Call& call, httplib::Response& res) {
        if (call.Field("command") != "CHECK_LOGIN") {
            res.set_content("0", "text/plain");
            return;
        }
        if (call.Query("nocookie") != "1")
            res.set_header("Set-Cookie", "PHPSESSID=" + FreshToken() + "; path=/");
        res.set_content("1", "text/plain");
    });
}

} // namespace svc

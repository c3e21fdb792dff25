#pragma once

#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace svc {

struct Account;
class ServiceStandIn;

// What the service does with an uploaded file, chosen by its name ("nom").
class UploadIntake {
public:
    // Gets the file stored as incoming/<nom> and the groups of the pattern;
    // answers an HTTP status (200 when taken in).
    using Handler = std::function<int(ServiceStandIn&, const Account&, const std::string& storedPath,
                                      const std::smatch& match)>;

    // `pattern` matches the whole name; the first matching pattern wins.
    void On(const std::string& pattern, Handler handler);
    // 200 when no pattern matches (the file stays in incoming/).
    int Take(ServiceStandIn& service, const Account& account, const std::string& name,
             const std::string& storedPath);

private:
    struct Entry {
        std::regex pattern;
        Handler handler;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace svc

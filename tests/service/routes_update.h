#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace svc {

// What the update address "/current_c.cgi" lists and "/updates/" serves: the
// offered files (gzip made by GNU gzip, CRC-32 of the plain bytes), settings,
// or a raw list for hostile replies. Every check's "rel" and "login" are kept.
class UpdateCatalog {
public:
    struct Check {
        std::string rel;
        std::string login;
    };

    // Offers `bytes` under `name` (a path relative to the program folder);
    // false when gzip failed.
    bool Offer(const std::string& name, const std::string& bytes);
    // A setting line of the list ("key=value", '=' in the value doubled).
    void Setting(const std::string& key, const std::string& value);
    // The whole list as given ("{base}" replaced), in place of the offers and settings.
    void Raw(const std::string& text);
    // Serves only the first `keep` bytes of an offered file's gzip (the length
    // announced fits them): a damaged package. False for an unknown name.
    bool Truncate(const std::string& name, size_t keep);
    // Forgets offers, settings and the raw list.
    void Clear();

    // "$" and eight upper-case hex digits of the offered plain bytes; "" for an unknown name.
    std::string Crc(const std::string& name) const;
    // The gzip bytes served for "<name>.gz"; null for an unknown name.
    std::shared_ptr<const std::string> Packed(const std::string& name) const;
    // The list answered to a check.
    std::string List(const std::string& baseUrl) const;

    void Record(Check check);
    std::vector<Check> Checks() const;

private:
    struct File {
        std::string name;
        std::string crc;
        std::shared_ptr<const std::string> packed;
    };

    mutable std::mutex m_mutex;
    std::vector<File> m_files;
    std::vector<std::pair<std::string, std::string>> m_settings;
    std::optional<std::string> m_raw;
    std::vector<Check> m_checks;
};

} // namespace svc

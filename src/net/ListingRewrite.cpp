#include "net/ListingRewrite.h"

#include "base/Log.h"
#include "data/FileIO.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Items between '|'; a doubled "||" is one literal '|' inside an item.
std::vector<std::string> SplitItems(std::string_view line)
{
    std::vector<std::string> items(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '|') {
            items.back() += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '|') {
            items.back() += '|';
            ++i;
        } else {
            items.emplace_back();
        }
    }
    return items;
}

void AppendItem(std::string& out, const std::string& item)
{
    for (char c : item) {
        out += c;
        if (c == '|')
            out += '|';
    }
}

// The service's file line of an address book: field 1 holds a mailer code
// (5 to 9) where a file has its category (0, 2, 3 or 4), and the last
// component of its stored path is the name the address-book item gives
// itself, "#mailwab", that code and ".w$$". A plain file whose name merely
// looks like one stays a file line.
bool IsAddressBookLine(const std::vector<std::string>& f)
{
    if (f.size() < 3 || f[0] != "0" || f[1].size() != 1 || f[1][0] < '5' || f[1][0] > '9')
        return false;
    const size_t slash = f[2].rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(f[2]) : std::string_view(f[2]).substr(slash + 1);
    return name == "#mailwab" + f[1] + ".w$$";
}

// The mail-item line of an address book's file line (10 items or more).
std::string AddressBookItem(const std::vector<std::string>& f)
{
    std::string out = "1|";
    AppendItem(out, f[1]);
    out += "|$$Address Book|";
    AppendItem(out, f[4]);
    out += "|#mailwab";
    AppendItem(out, f[1]);
    out += ".w$$|.|";
    AppendItem(out, f[9]);
    out += "|0|";
    AppendItem(out, f[3]);
    out += '|';
    AppendItem(out, f[5]);
    out += '|';
    AppendItem(out, f[6]);
    out += "|1|0|1\n";
    return out;
}

// The lines of `in` into `out`, address-book lines rewritten; `failure` gets
// the system's error number of a failed write.
bool CopyLines(FILE* in, FILE* out, int& failure)
{
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    bool ok = true;
    while (ok && (length = ::getline(&buffer, &capacity, in)) > 0) {
        std::string_view line(buffer, static_cast<size_t>(length));
        const bool ended = line.back() == '\n';
        // Only file lines that name "#mailwab" are split to be looked at.
        if (line.substr(0, 2) == "0|" && line.find("#mailwab") != std::string_view::npos) {
            std::string_view bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
                bare.remove_suffix(1);
            const std::vector<std::string> items = SplitItems(bare);
            if (IsAddressBookLine(items)) {
                if (items.size() >= 10) {
                    const std::string item = AddressBookItem(items);
                    ok = std::fwrite(item.data(), 1, item.size(), out) == item.size();
                    continue;
                }
                LogText(1, QStringLiteral("-Error-C_RJBackNet::GetListVault() > short address book line kept : ") +
                               QString::fromLatin1(bare.data(), static_cast<int>(bare.size())));
            }
        }
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size()
             && (ended || std::fputc('\n', out) != EOF);
    }
    const bool read = !std::ferror(in);
    ok = ok && std::fflush(out) == 0;
    failure = ok ? (read ? 0 : EIO) : errno;
    std::free(buffer);
    return ok && read;
}

} // namespace

bool RewriteListing(const QString& source, const QString& target, int* error)
{
    int failure = 0;
    const bool ok = [&] {
        const File in(std::fopen(QFile::encodeName(source).constData(), "rb"));
        // The listing names every file of the user: for this user only.
        const File out(in ? OpenPrivateStream(target) : nullptr);
        if (!in || !out) {
            failure = errno;
            return false;
        }
        return CopyLines(in.get(), out.get(), failure);
    }();
    if (error)
        *error = ok ? 0 : failure;
    return ok;
}

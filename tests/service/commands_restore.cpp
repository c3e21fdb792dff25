// The restore and deletion words of "gonogo.cgi", and what a deletion job
// ("jobdelete.txt-<date>.gz", one stored reference a line) does to the store
// and its listing. An account may set "restore_pass" or "delete_pass": the
// listing is then handed out only with that password.
#include "Files.h"
#include "ServiceStandIn.h"
#include "StoredItems.h"
#include "routes.h"
#include "routes_script.h"
#include "routes_transfer.h"

#include <regex>
#include <set>
#include <sstream>

namespace svc {

namespace {

// Every start of a run gets an action number of its own.
void FreshAction(ScriptRequest& request, ScriptReply& reply)
{
    std::lock_guard<std::mutex> lock(AccountMutex());
    reply.result = "1";
    reply.Add("action", std::to_string(NextNumber(*request.call.account, "next_action")));
}

void Accept(ScriptRequest&, ScriptReply& reply)
{
    reply.result = "1";
}

// The listing request without a password: only for accounts without one.
ScriptRegistry::Handler ListWithoutPassword(const std::string& key)
{
    return [key](ScriptRequest& request, ScriptReply& reply) {
        reply.result = request.call.account->Value(key).empty() ? "1" : "0";
    };
}

ScriptRegistry::Handler ListWithPassword(const std::string& key)
{
    return [key](ScriptRequest& request, ScriptReply& reply) {
        const std::string expected = request.call.account->Value(key);
        reply.result = expected.empty() || request.Field(key) == expected ? "1" : "0";
    };
}

bool IsStoredReference(const std::string& reference)
{
    static const std::regex pattern("[A-Za-z0-9_]+");
    return std::regex_match(reference, pattern);
}

int TakeDeleteJob(ServiceStandIn&, const Account& account, const std::string& storedPath, const std::smatch&)
{
    std::string packed, plain;
    if (!ReadFile(storedPath, packed) || !Gunzip(packed, plain))
        return 500;
    std::set<std::string> gone;
    std::istringstream lines(plain);
    std::string reference;
    while (std::getline(lines, reference))
        if (IsStoredReference(reference))
            gone.insert(reference);

    std::lock_guard<std::mutex> lock(AccountMutex());
    return ForgetItems(account, gone) ? 200 : 500;
}

} // namespace

void RegisterRestore(ServiceStandIn& service)
{
    ScriptRegistry& script = service.script();
    script.On("RESTORE_GETLIST", ListWithoutPassword("restore_pass"));
    script.On("RESTORE_REQUEST_GO", ListWithPassword("restore_pass"));
    script.On("RESTORE_START", FreshAction);
    script.On("RESTORE_FTP", Accept);
    script.On("RESTORE_END", Accept);
    script.On("DELETE_GETLIST", ListWithoutPassword("delete_pass"));
    script.On("DELETE_REQUEST_GO", ListWithPassword("delete_pass"));
    script.On("DELETE_START", FreshAction);
    script.On("DELETE_END", Accept);
    service.uploads().On("jobdelete\\.txt-.*\\.gz", TakeDeleteJob);
}

} // namespace svc

// The configuration words of "gonogo.cgi": SEND_CONFIG keeps the settings the
// user changed, SET_EMAIL the address, CHECK_OK tells the client the service
// answers. Refusals come from ScriptRegistry::Refuse.
#include "Accounts.h"
#include "ServiceStandIn.h"
#include "routes.h"
#include "routes_script.h"

namespace svc {

namespace {

// Fields of the request that are the client's own, not settings.
bool IsProtocolField(const std::string& key)
{
    return key == "commande" || key == "lang" || key == "gmt_bias" || key == "version" || key == "action";
}

void SendConfig(ScriptRequest& request, ScriptReply& reply)
{
    auto settings = ReadSettings(*request.call.account);
    for (const auto& [key, value] : request.fields) {
        if (!IsProtocolField(key))
            settings[key] = value;
    }
    reply.result = WriteSettings(*request.call.account, settings) ? "1" : "0";
}

void SetEmail(ScriptRequest& request, ScriptReply& reply)
{
    auto settings = ReadSettings(*request.call.account);
    settings["email"] = request.Field("email");
    reply.result = WriteSettings(*request.call.account, settings) ? "1" : "0";
}

void CheckOk(ScriptRequest&, ScriptReply& reply) { reply.result = "1"; }

} // namespace

void RegisterConfig(ServiceStandIn& service)
{
    service.script().On("SEND_CONFIG", SendConfig);
    service.script().On("SET_EMAIL", SetEmail);
    service.script().On("CHECK_OK", CheckOk);
}

} // namespace svc

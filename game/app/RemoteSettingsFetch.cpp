/*
 * Applies remote settings in two stages: the kept copy at once, then the fetched body when the
 * HTTP callback runs. Both go through RemoteSettings::loadText, and the kept file is rewritten
 * only after a fetched body has been accepted.
 */
#include "game/app/RemoteSettingsFetch.h"

#include "engine/base/Log.h"
#include "engine/net/Http.h"
#include "engine/scene/Engine.h"
#include "engine/services/RemoteSettings.h"
#include "engine/storage/DataFiles.h"

namespace jb::game {

void fetchRemoteSettings(Engine& engine, const std::string& url) {
    auto* remote = engine.extension<RemoteSettings>();
    auto* files = engine.extension<DataFiles>();
    auto* http = engine.extension<Http>();
    if (remote == nullptr || files == nullptr || http == nullptr) {
        log::programmerError("fetchRemoteSettings needs RemoteSettings, DataFiles and Http");
        return;
    }
    if (files->exists(kRemoteSettingsCacheName)) {
        if (auto kept = files->read(kRemoteSettingsCacheName, RemoteSettings::kMaxFileBytes))
            remote->loadText(*kept, "kept from " + url);
    }
    HttpOptions options = http->defaults();
    // The same limit bounds the kept-file read above, so a body that passes here is not too long
    // to be read back next run.
    options.maxBytes = RemoteSettings::kMaxFileBytes;
    options.schemes = {"http", "https"};
    http->get(
        url, RefBase{},
        [&engine, url](const HttpResult& result) {
            if (!result.ok) {
                log::error("Remote settings: cannot fetch " + url + ": " + result.error +
                           "; keeping the current values");
                return;
            }
            // Looked up again because the reply may come later; the pointers found above are not
            // carried into the callback.
            auto* target = engine.extension<RemoteSettings>();
            auto* keep = engine.extension<DataFiles>();
            if (target == nullptr || !target->loadText(result.body, url)) return;
            if (keep != nullptr) keep->write(kRemoteSettingsCacheName, result.body);
            log::info("Remote settings: fetched " + url);
        },
        options);
}

}  // namespace jb::game

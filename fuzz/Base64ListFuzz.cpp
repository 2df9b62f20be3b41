// The saved integer list ("PurchasedItem"): Base64 text of a tag byte and 32-bit elements.
// Properties: any text reads back without a fault; text that reads as a list is the exact text
// the list is written as (the decoder is strict, so there is one spelling per list); any list
// written reads back as itself.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/Base64.h"
#include "engine/storage/MemoryPrefStore.h"
#include "game/core/PrefKeys.h"
#include "game/core/Vexa_GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (jb::log::setStderrEnabled(false), true);
    (void)quiet;
    const std::string key(jb::game::prefkeys::kPurchasedItem);
    const std::string text(reinterpret_cast<const char*>(data), size);

    jb::MemoryPrefStore store;
    jb::game::Vexa_GameData data0(store);
    store.setString(key, text);
    const std::vector<int> items = data0.GetPurchaseItemList();
    const auto bytes = jb::base64Decode(text);
    const bool valid = bytes && !bytes->empty() && (*bytes)[0] == 1 && (bytes->size() - 1) % 4 == 0;
    if (valid) {
        if (items.size() != (bytes->size() - 1) / 4) std::abort();
        data0.SetPurchasedItemList(items);
        if (store.getString(key, "") != text) std::abort();
    } else if (!items.empty()) {
        std::abort();  // a text that is not a list must not read as one
    }

    // The input's bytes as a list of its own: written and read back unchanged.
    std::vector<int> list(size / 4);
    if (!list.empty()) std::memcpy(list.data(), data, list.size() * 4);
    data0.SetPurchasedItemList(list);
    if (data0.GetPurchaseItemList() != list) std::abort();
    const auto encoded = jb::base64Decode(store.getString(key, ""));
    if (!encoded || jb::base64Encode(*encoded) != store.getString(key, "")) std::abort();
    return 0;
}

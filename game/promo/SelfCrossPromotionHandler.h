#pragma once
// SelfCrossPromotionHandler: fills a promotion window with one of the maker's other apps.
//
// It downloads a JSON catalogue (the descriptor) from configFileUrl, caches it and one picture
// per app in the data directory, and shows the cached picture of a randomly chosen app; Play
// opens that app's store page and OK closes the window. While a cached catalogue exists it is
// refreshed at most once per run of the app, and a downloaded one replaces it only when its
// "Version" is higher. Set-up runs once, when the handler's object first becomes active.
//
// Descriptor:
//
//     { "Version": 3,
//       "AppsList-Android": [ { "AppTitle": "...", "IconUrl": "https://...", "Id": "com.x.y" } ] }
//
// Files (plain names in the data directory, never built from downloaded text): the descriptor
// as downloaded in kSettingsFileName, and the picture of catalogue index i in
// kImageFilePrefix + i + ".png".
//
// The cached descriptor and its pictures are one unit: a picture on disk always belongs to the
// descriptor on disk. A new catalogue's pictures are first fetched under staged names
// (kStagedPrefix + i + ".png") while the one in use keeps its own; when they are all in, the
// staged descriptor (kStagedDescriptorName) is written, which commits the update, and the
// pictures and the descriptor are renamed into place. A start-up finds a commit cut short and
// finishes it, and deletes staged pictures and the temporaries of unfinished writes. A newer
// catalogue whose pictures did not all arrive is not taken while a complete one is in use (the
// next run tries again); with none in use (first run, damaged cache) it is taken with the
// pictures it got, and the window chooses among the apps that have one. A cached descriptor
// that no longer parses is fetched again at once.
//
// An "IconUrl" that is a plain file name (letters, digits, '_', '-', '.') is read next to the
// descriptor, so a bundled catalogue can name its pictures without knowing where it is
// installed; any other value must be a whole address.
//
// Outside input is bounded: the descriptor and each picture have a byte cap and time-outs
// (Limits); picture addresses may use http or https, and file only when the descriptor itself
// came from a file address (a bundled catalogue); a downloaded picture is stored only when it
// decodes as a PNG within the picture limits, so a bad download leaves the cached one alone.
// Store identifiers reach the store-page address URL-encoded, through the device service.
//
// Log lines all begin with "SelfCrossPromo: "; informational ones only while logOn is set.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Random.h"
#include "engine/image/Png.h"
#include "engine/scene/Engine.h"
#include "engine/time/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace jb {
class DataFiles;
}

namespace jb::game {

/// Starts a routine on a component and records each value it yields, so that a caller waiting
/// on `coroutine` can read the last yielded value afterwards.
template <class T>
class CoroutineWithData {
public:
    /// What the wrapped routine calls to yield a value.
    using Yield = std::function<void(T)>;

    CoroutineWithData(Component& owner, std::function<Routine(Yield)> target)
        : last_(std::make_shared<std::optional<T>>()) {
        coroutine = owner.startRoutine(run(owner, std::move(target), last_));
    }

    /// The wrapper routine; wait on it.
    RoutineHandle coroutine;
    /// The last value yielded (nullopt when none was).
    std::optional<T> result() const { return *last_; }

private:
    // Operands of co_await are plain named values: g++ 12 may destroy temporaries of a co_await
    // expression twice.
    static Routine run(Component& owner, std::function<Routine(Yield)> target,
                       std::shared_ptr<std::optional<T>> last) {
        Yield record = [last](T value) { *last = std::move(value); };
        const RoutineHandle inner = owner.startRoutine(target(std::move(record)));
        co_await inner;
    }

    std::shared_ptr<std::optional<T>> last_;
};

/// Settings of the build for every handler of one run (an engine extension).
struct SelfCrossPromoConfig {
    /// The descriptor address used when a handler's configFileUrl is empty.
    std::string defaultConfigFileUrl;
    /// Seed of the handlers' random source.
    std::uint32_t seed = 1;
};

/// Per run of the app: a descriptor download was started (SelfCrossPromotionHandler's static
/// _updatesChecked). An engine extension, added on first use.
struct SelfCrossPromoRunState {
    explicit SelfCrossPromoRunState(std::uint32_t seed) : random(seed) {}
    bool updatesChecked = false;
    /// Picks the app to show; separate from the engine's, so the window never shifts the
    /// simulation's random sequence.
    Random random;
};

class SelfCrossPromotionHandler : public Behaviour {
public:
    struct AppItem {
        std::string AppTitle;
        std::string IconUrl;
        std::string Id;
    };
    struct CrossPromoDescriptor {
        std::int32_t Version = 0;
        std::int32_t AppsCount = 0;
        std::vector<AppItem> Items;
    };
    /// Byte caps, time-outs and picture limits of the downloads.
    struct Limits {
        std::size_t descriptorBytes = std::size_t{64} << 10;
        std::size_t imageBytes = std::size_t{1} << 20;
        int imageMaxSide = 2048;
        /// RGBA bytes a picture decode makes per frame (a 2048 x 2048 picture takes 8 frames).
        std::size_t decodeSliceBytes = std::size_t{2} << 20;
        float connectTimeout = 10;
        float totalTimeout = 20;
    };

    static constexpr const char* kSettingsFileName = "SelfCrossPromo.json";
    static constexpr const char* kImageFilePrefix = "SelfCrossPromoImage";
    static constexpr const char* kStagedPrefix = "SelfCrossPromoNext";
    static constexpr const char* kStagedDescriptorName = "SelfCrossPromoNext.json";
    static constexpr const char* kListKey = "AppsList";
    static constexpr const char* kPlatformSuffix = "-Android";

    // --- Scene fields ---------------------------------------------------------------------------

    /// Where the descriptor is downloaded from; empty: the build's setting
    /// (SelfCrossPromoConfig, by default the bundled catalogue).
    std::string configFileUrl;
    bool logOn = false;
    Ref<Image> PromoImage;
    Ref<Button> PlayBtn;
    Ref<Button> OkBtn;

    // --- Run state ------------------------------------------------------------------------------

    /// The catalogue in use; empty until loaded.
    std::optional<CrossPromoDescriptor> _currentDesc;
    /// Index of the chosen app.
    std::int32_t randomNumberofApps = 0;
    /// Store identifier of the chosen app.
    std::string id;
    /// Set by code (tests, the runner) before set-up.
    Limits limits;

    /// The static _updatesChecked of this run of the app.
    static bool& _updatesChecked(Engine& engine);
    static SelfCrossPromoRunState& runState(Engine& engine);

    // --- Operations -----------------------------------------------------------------------------

    void onStart() override;

    /// Descriptor text to a catalogue; nullopt (after "SelfCrossPromo: Json parse error") when
    /// it is not one. A plain function of the text: also the parser's fuzzing entry point.
    static std::optional<CrossPromoDescriptor> parseResponse(std::string_view json);
    /// Reads the settings file into _currentDesc.
    void loadConfig();
    /// Sets _updatesChecked and starts the descriptor download.
    void checkForUpdates();

    Routine DownloadJsonDescriptor();
    Routine updateMoreAppsPage(std::string responseJson);
    Routine updateUI(bool forceReplace);
    /// Downloads the picture of catalogue index `index` and yields whether it was stored.
    Routine downloadImage(int index, CoroutineWithData<bool>::Yield yield);

    /// A click action opening the store page of package identifier id.
    std::function<void()> getBtnAction(std::string id);

    /// The descriptor address in use (configFileUrl or the build's default).
    std::string descriptorUrl() const;
    /// Image file name of a catalogue index.
    static std::string imageFileName(int index);
    /// Staged picture of a catalogue index while a new catalogue is fetched.
    static std::string stagedImageName(int index);
    /// The sprite name PromoImage shows for a catalogue index.
    static std::string spriteName(int index);
    /// True while a routine of this handler runs (the runner waits on it).
    bool busy() const { return running_ > 0; }

    static void describe(TypeBuilder<SelfCrossPromotionHandler>& t) {
        t.name("SelfCrossPromotionHandler")
            .field("configFileUrl", &SelfCrossPromotionHandler::configFileUrl)
            .field("logOn", &SelfCrossPromotionHandler::logOn)
            .field("PromoImage", &SelfCrossPromotionHandler::PromoImage)
            .field("PlayBtn", &SelfCrossPromotionHandler::PlayBtn)
            .field("OkBtn", &SelfCrossPromotionHandler::OkBtn);
    }

private:
    struct Busy;
    DataFiles* files() const;
    void info(std::string_view text) const;
    /// Shows the cached picture of a catalogue index in PromoImage (enabled only when it could be
    /// shown, and only while that index is still the app on show); the picture is decoded a
    /// slice per frame.
    Routine showPicture(int index);
    /// Picture limits of the downloads as decoder limits.
    PngLimits pictureLimits() const;
    Routine fetchPicture(std::string iconUrl, std::string fileName,
                         CoroutineWithData<bool>::Yield yield);
    void tidyFiles();
    bool finishCommit();
    void fill();
    std::vector<std::string> imageSchemes() const;
    std::string pictureUrl(const std::string& iconUrl) const;

    int running_ = 0;
    int playListener_ = 0;
    int okListener_ = 0;
};

}  // namespace jb::game

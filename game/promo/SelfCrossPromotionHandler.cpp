/*
 * Keeps a catalogue of apps and their pictures in the data directory and puts one of them in the
 * window. Set-up first repairs the files, then takes one of two paths: updateUI fetches absent
 * pictures, calls fill and may check for an update, while a missing or damaged cache goes straight
 * to checkForUpdates. A download passes through DownloadJsonDescriptor to updateMoreAppsPage,
 * which stages the pictures, commits them with finishCommit and calls fill again. The routines
 * share _currentDesc, which must match the files on disk, and randomNumberofApps, which tells a
 * slow picture decode whether its app is still the chosen one.
 */
#include "game/promo/SelfCrossPromotionHandler.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/image/Png.h"
#include "engine/image/SpriteStore.h"
#include "engine/net/Http.h"
#include "engine/services/Device.h"
#include "engine/storage/DataFiles.h"

namespace jb::game {

namespace {

constexpr std::string_view kPrefix = "SelfCrossPromo: ";

// Errors are logged whatever logOn says; only info() depends on it.
void logError(std::string_view text) {
    log::error(std::string(kPrefix) + std::string(text));
}

// Returns the lower-case text before the first colon, so FILE: and file: compare equal. An address
// without a colon gives an empty string, which matches no scheme.
std::string schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    std::string s(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Throws for anything that does not fit a 32-bit version; parseResponse turns the exception into a
// rejected catalogue. A fractional number is cut towards zero, so 3.7 counts as version 3.
std::int32_t readVersion(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        // An unsigned value above the 64-bit signed range would come out of the signed read as a
        // negative number and could pass the next test, so it is compared as unsigned first.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t{INT32_MAX})
            throw std::out_of_range("Version out of range");
        if (n < INT32_MIN || n > INT32_MAX) throw std::out_of_range("Version out of range");
        return static_cast<std::int32_t>(n);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Converting a float outside the target's range is undefined behaviour, so the range and
        // finiteness are checked before the cast.
        if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX)
            throw std::out_of_range("Version out of range");
        return static_cast<std::int32_t>(d);
    }
    throw std::invalid_argument("Version is not a number");
}

// The index of a name made of prefix, decimal digits and ".png"; -1 for any other name.
int indexIn(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kPng = ".png";
    // The size test demands at least one character between prefix and extension, so a bare prefix
    // with .png is not taken for index 0. SelfCrossPromoNext.json fails the extension test, which
    // keeps the staged descriptor out of the picture clean-up.
    if (name.size() <= prefix.size() + kPng.size() || name.rfind(prefix, 0) != 0 ||
        name.substr(name.size() - kPng.size()) != kPng)
        return -1;
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - kPng.size());
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    if (digits.size() > 9) return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// All three strings are required: at() throws on a missing key and get() on another type, and one
// bad entry rejects the whole catalogue.
SelfCrossPromotionHandler::AppItem parseItem(const nlohmann::json& node) {
    SelfCrossPromotionHandler::AppItem item;
    item.AppTitle = node.at("AppTitle").get<std::string>();
    item.IconUrl = node.at("IconUrl").get<std::string>();
    item.Id = node.at("Id").get<std::string>();
    return item;
}

}  // namespace

// Counts a running routine of the handler for busy(); safe when the handler goes first.
struct SelfCrossPromotionHandler::Busy {
    Ref<Component> owner;
    explicit Busy(SelfCrossPromotionHandler& h) : owner(h.ref()) { ++h.running_; }
    ~Busy() {
        if (auto* h = static_cast<SelfCrossPromotionHandler*>(owner.get())) --h->running_;
    }
    // A copy would lower running_ a second time without having raised it, and busy() would turn
    // false too early.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Created on first use and then kept, so the seed is read once: a config installed after this call
// no longer affects the random source. Without a config the seed is 1.
SelfCrossPromoRunState& SelfCrossPromotionHandler::runState(Engine& engine) {
    if (auto* s = engine.extension<SelfCrossPromoRunState>()) return *s;
    const auto* config = engine.extension<SelfCrossPromoConfig>();
    return engine.emplaceExtension<SelfCrossPromoRunState>(config ? config->seed : 1u);
}

bool& SelfCrossPromotionHandler::_updatesChecked(Engine& engine) {
    return runState(engine).updatesChecked;
}

std::string SelfCrossPromotionHandler::imageFileName(int index) {
    return std::string(kImageFilePrefix) + std::to_string(index) + ".png";
}

std::string SelfCrossPromotionHandler::stagedImageName(int index) {
    return std::string(kStagedPrefix) + std::to_string(index) + ".png";
}

std::string SelfCrossPromotionHandler::spriteName(int index) {
    return std::string(1, SpriteStore::kPrefix) + "SelfCrossPromo" + std::to_string(index);
}

DataFiles* SelfCrossPromotionHandler::files() const {
    return engine().extension<DataFiles>();
}

void SelfCrossPromotionHandler::info(std::string_view text) const {
    if (logOn) log::info(std::string(kPrefix) + std::string(text));
}

std::string SelfCrossPromotionHandler::descriptorUrl() const {
    if (!configFileUrl.empty()) return configFileUrl;
    if (auto* c = engine().extension<SelfCrossPromoConfig>()) return c->defaultConfigFileUrl;
    return {};
}

std::string SelfCrossPromotionHandler::pictureUrl(const std::string& iconUrl) const {
    // A plain file name is read next to the descriptor (the bundled catalogue's pictures);
    // anything else must be a whole address.
    if (iconUrl.find(':') != std::string::npos || !DataFiles::checkName(iconUrl).empty())
        return iconUrl;
    // The query and fragment go first, because a slash inside them would be taken for the last
    // path separator. A descriptor at /promo/catalogue.json?v=a/b with the icon a.png gives
    // /promo/a.png.
    std::string base = descriptorUrl();
    base = base.substr(0, base.find_first_of("?#"));
    const std::size_t slash = base.rfind('/');
    if (slash == std::string::npos || base.find("://") == std::string::npos) return iconUrl;
    return base.substr(0, slash + 1) + iconUrl;
}

std::vector<std::string> SelfCrossPromotionHandler::imageSchemes() const {
    if (schemeOf(descriptorUrl()) == "file") return {"http", "https", "file"};
    return {"http", "https"};
}

// --- Set-up --------------------------------------------------------------------------------------

void SelfCrossPromotionHandler::onStart() {
    // OK dismisses the window; only Play leads to the store.
    if (Button* b = OkBtn.get())
        okListener_ = b->clicked.add([window = Ref<GameObject>(&gameObject())] {
            // The action holds a reference to the window's object and not the handler, and does
            // nothing once that object is gone.
            if (GameObject* o = window.get()) o->setActive(false);
        });
    DataFiles* f = files();
    // Must come before the test for the cached descriptor: finishing an interrupted commit can put
    // a newer descriptor in place, or the first one.
    tidyFiles();
    if (f != nullptr && f->exists(kSettingsFileName)) {
        loadConfig();
        if (_currentDesc) {
            startRoutine(updateUI(false));
        } else {
            // A damaged cache would leave the window empty for good: fetch the catalogue again.
            logError("cached descriptor is damaged; downloading it again");
            checkForUpdates();
        }
    } else {
        // With nothing cached the download starts without asking _updatesChecked, since there is
        // no catalogue to show instead.
        checkForUpdates();
    }
    if (logOn) {
        const std::string path = f != nullptr && !f->dir().empty()
                                     ? f->dir() + "/" + kSettingsFileName
                                     : std::string(kSettingsFileName);
        info("data path: " + path);
    }
}

void SelfCrossPromotionHandler::tidyFiles() {
    DataFiles* f = files();
    if (f == nullptr || f->dir().empty()) return;
    f->removeLeftoverTemporaries("SelfCrossPromo");
    // The commit is finished before the staged pictures are deleted below, as it still needs them.
    // Staged pictures without a staged descriptor belong to a fetch that never committed, and are
    // just dropped.
    if (f->exists(kStagedDescriptorName)) {
        info("finishing an interrupted catalogue update");
        finishCommit();
    }
    for (const std::string& name : f->list())
        if (indexIn(name, kStagedPrefix) >= 0) f->remove(name);
}

// From the staged descriptor on, the update is committed: the staged pictures replace the
// cached ones, pictures beyond the new count go, and the descriptor moves into place last. Run
// again after a cut-short run, it picks up where that one stopped.
bool SelfCrossPromotionHandler::finishCommit() {
    DataFiles* f = files();
    if (f == nullptr) return false;
    const auto text = f->read(kStagedDescriptorName, limits.descriptorBytes);
    const auto desc = text ? parseResponse(*text) : std::nullopt;
    // Without a readable descriptor the staged pictures cannot be matched to apps. Removing the
    // file keeps the next start from trying the same commit again.
    if (!desc) {
        logError("staged descriptor is damaged; the cached catalogue stays");
        f->remove(kStagedDescriptorName);
        return false;
    }
    // A staged picture that is absent was either moved by an earlier, interrupted run or never
    // arrived, so the cached file at that index is left as it is.
    for (int i = 0; i < desc->AppsCount; ++i)
        if (f->exists(stagedImageName(i)) && !f->rename(stagedImageName(i), imageFileName(i)))
            f->remove(imageFileName(i));  // never leave another app's picture at this index
    // indexIn gives -1 for other files, which is below any count, so they stay. With three apps,
    // indexes 0 to 2 are kept and SelfCrossPromoImage3.png goes.
    for (const std::string& name : f->list())
        if (indexIn(name, kImageFilePrefix) >= desc->AppsCount) f->remove(name);
    // Until this rename the staged descriptor still marks the commit as open, so a stop at any
    // earlier step is picked up at the next start. The result is true only when the descriptor has
    // moved.
    return f->rename(kStagedDescriptorName, kSettingsFileName);
}

std::optional<SelfCrossPromotionHandler::CrossPromoDescriptor>
SelfCrossPromotionHandler::parseResponse(std::string_view json) {
    // Parse errors, missing keys, wrong types and range errors all derive from std::exception and
    // end in the one handler below, so a caller gets a full catalogue or none.
    try {
        const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end());
        CrossPromoDescriptor desc;
        desc.Version = readVersion(doc.at("Version"));
        const nlohmann::json& list = doc.at(std::string(kListKey) + kPlatformSuffix);
        if (!list.is_array()) throw std::invalid_argument("the app list is not an array");
        if (list.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::out_of_range("too many apps");
        // AppsCount is taken from the list itself and equals Items.size(); the loops that index
        // Items up to AppsCount rely on this.
        desc.AppsCount = static_cast<std::int32_t>(list.size());
        for (const nlohmann::json& node : list) desc.Items.push_back(parseItem(node));
        return desc;
    } catch (const std::exception&) {
        logError("Json parse error");
        return std::nullopt;
    }
}

void SelfCrossPromotionHandler::loadConfig() {
    DataFiles* f = files();
    if (f == nullptr) return;
    // A failed read leaves _currentDesc as it was, while text that does not parse empties it;
    // onStart takes an empty one as a damaged cache.
    if (auto text = f->read(kSettingsFileName, limits.descriptorBytes))
        _currentDesc = parseResponse(*text);
}

void SelfCrossPromotionHandler::checkForUpdates() {
    // Set before the download has a result, so a failed download also counts as this run's check
    // and updateUI does not start another.
    _updatesChecked(engine()) = true;
    startRoutine(DownloadJsonDescriptor());
}

// --- Routines ------------------------------------------------------------------------------------

Routine SelfCrossPromotionHandler::DownloadJsonDescriptor() {
    Busy busy(*this);
    HttpOptions options;
    options.maxBytes = limits.descriptorBytes;
    options.connectTimeout = limits.connectTimeout;
    options.totalTimeout = limits.totalTimeout;
    HttpRequest www = Http::install(engine()).get(descriptorUrl(), options);
    co_await www;
    // A failed download ends here with the catalogue in use and its files untouched.
    if (!www.ok()) {
        logError("WWW error: " + www.error());
        co_return;
    }
    info("Descriptor downloaded");
    const RoutineHandle update = startRoutine(updateMoreAppsPage(www.text()));
    co_await update;
}

Routine SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson) {
    Busy busy(*this);
    std::optional<CrossPromoDescriptor> desc = parseResponse(responseJson);
    if (!desc) {
        logError("Error parsing downloaded descriptor file");
        co_return;
    }
    DataFiles* f = files();
    if (f == nullptr) co_return;
    // A cached file that did not parse leaves no catalogue to compare with: the download
    // replaces it.
    const bool cached = f->exists(kSettingsFileName) && _currentDesc.has_value();
    if (f->exists(kSettingsFileName)) {
        // An equal version is not taken either: with version 3 cached, a downloaded 3 stops here
        // and a 4 goes on. _currentDesc may be read because cached implies that it holds a value.
        if (cached && _currentDesc->Version >= desc->Version) {
            info("Downloaded version is not new.");
            co_return;
        }
    } else {
        info("First time file load");
    }
    // Every picture of the new catalogue is fetched, under staged names: the catalogue in use
    // keeps showing its own pictures meanwhile.
    std::vector<int> failed;
    for (int index = 0; index < desc->AppsCount; ++index) {
        // The address and the index are captured by value and handed to fetchPicture, whose
        // parameters are its own copies, so they stay valid while the download is suspended.
        std::function<Routine(CoroutineWithData<bool>::Yield)> download =
            [this, url = desc->Items[static_cast<std::size_t>(index)].IconUrl,
             index](CoroutineWithData<bool>::Yield yield) {
                return fetchPicture(url, stagedImageName(index), std::move(yield));
            };
        CoroutineWithData<bool> cd(*this, std::move(download));
        const RoutineHandle wrapper = cd.coroutine;
        co_await wrapper;
        // A routine that ended without yielding leaves no result, which counts as a failure too.
        if (!cd.result().value_or(false)) {
            logError("Failded to load image");
            failed.push_back(index);
        }
    }
    if (!failed.empty() && cached) {
        logError("catalogue version " + std::to_string(desc->Version) +
                 " lacks pictures; version " + std::to_string(_currentDesc->Version) +
                 " stays until the next run");
        // The staged descriptor has not been written yet, so dropping the pictures is enough to
        // abandon the update.
        for (int index = 0; index < desc->AppsCount; ++index) f->remove(stagedImageName(index));
        co_return;
    }
    // No complete catalogue to keep: the new one is taken with the pictures it got, and no
    // earlier picture may stand in for one that failed.
    for (int index : failed) f->remove(imageFileName(index));
    // Writing the staged descriptor is the commit point and must follow the last picture. The text
    // is stored as downloaded, so finishCommit and later starts parse the same bytes.
    if (!f->write(kStagedDescriptorName, responseJson) || !finishCommit()) {
        for (int index = 0; index < desc->AppsCount; ++index) f->remove(stagedImageName(index));
        co_return;
    }
    // Replaced only after the files are in place, so that fill looks up the new catalogue's
    // pictures under their final names.
    _currentDesc = std::move(desc);
    fill();
}

Routine SelfCrossPromotionHandler::updateUI(bool forceReplace) {
    Busy busy(*this);
    if (!_currentDesc) {
        logError("desciptor is NULL");
        co_return;
    }
    DataFiles* f = files();
    for (int index = 0; index < _currentDesc->AppsCount; ++index) {
        // Only gaps in the cache are downloaded, unless forceReplace asks for each picture again.
        if (f != nullptr && f->exists(imageFileName(index)) && !forceReplace) continue;
        std::function<Routine(CoroutineWithData<bool>::Yield)> download =
            [this, index](CoroutineWithData<bool>::Yield yield) {
                return downloadImage(index, std::move(yield));
            };
        CoroutineWithData<bool> cd(*this, std::move(download));
        const RoutineHandle wrapper = cd.coroutine;
        co_await wrapper;
        if (!cd.result().value_or(false)) logError("Failded to load image");
    }
    // The window is filled from the cache before the update check starts, so it does not wait for
    // the descriptor download. A newer catalogue calls fill once more.
    fill();
    if (!forceReplace && !_updatesChecked(engine())) checkForUpdates();
}

void SelfCrossPromotionHandler::fill() {
    // An empty catalogue leaves nothing to choose: the window keeps what it showed.
    if (!_currentDesc || _currentDesc->Items.empty()) return;
    // Only an app whose own picture is cached can be shown with its link.
    DataFiles* f = files();
    // Holds catalogue indexes, not pictures: if only apps 0 and 2 of three have a file, the list
    // is {0, 2}, and drawing position 1 chooses app 2.
    std::vector<int> pictured;
    for (int i = 0; i < static_cast<int>(_currentDesc->Items.size()); ++i)
        if (f != nullptr && f->exists(imageFileName(i))) pictured.push_back(i);
    Image* image = PromoImage.get();
    if (pictured.empty()) {
        logError("no app of the catalogue has a picture");
        // With no picture to show, the image is hidden and the earlier play action is removed, so
        // a click cannot open the page of an app that is no longer on show.
        if (image != nullptr) image->setEnabled(false);
        if (Button* b = PlayBtn.get()) b->clicked.remove(playListener_);
        playListener_ = 0;
        return;
    }
    randomNumberofApps = pictured[static_cast<std::size_t>(
        runState(engine()).random.range(0, static_cast<int>(pictured.size())))];
    id = _currentDesc->Items[static_cast<std::size_t>(randomNumberofApps)].Id;
    Device* device = engine().extension<Device>();
    if (image != nullptr) {
        // When the draw falls on the running app itself, its picture is hidden instead of being
        // advertised.
        if (device != nullptr && id == device->packageId())
            image->setEnabled(false);
        else
            startRoutine(showPicture(randomNumberofApps));
    }
    // One action: a later fill (a newer catalogue) replaces the earlier app's.
    if (Button* b = PlayBtn.get()) {
        b->clicked.remove(playListener_);
        playListener_ = b->clicked.add(getBtnAction(id));
    }
}

Routine SelfCrossPromotionHandler::downloadImage(int index, CoroutineWithData<bool>::Yield yield) {
    Busy busy(*this);
    // Yields false instead of just returning, so the waiting caller gets a definite answer for an
    // index outside the catalogue.
    if (!_currentDesc || index < 0 || index >= static_cast<int>(_currentDesc->Items.size())) {
        yield(false);
        co_return;
    }
    // Writes straight to the cached name, without staging, because the picture belongs to the
    // catalogue already in use. The caller's yield is passed on, so fetchPicture reports the
    // result.
    const RoutineHandle fetch = startRoutine(fetchPicture(
        _currentDesc->Items[static_cast<std::size_t>(index)].IconUrl, imageFileName(index), yield));
    co_await fetch;
}

Routine SelfCrossPromotionHandler::fetchPicture(std::string iconUrl, std::string fileName,
                                                CoroutineWithData<bool>::Yield yield) {
    Busy busy(*this);
    HttpOptions options;
    options.maxBytes = limits.imageBytes;
    options.connectTimeout = limits.connectTimeout;
    options.totalTimeout = limits.totalTimeout;
    // The permitted schemes follow the descriptor's address, not the picture's, so a catalogue
    // from the web cannot name local files.
    options.schemes = imageSchemes();
    HttpRequest www = Http::install(engine()).get(pictureUrl(iconUrl), options);
    co_await www;
    if (!www.ok()) {
        logError("WWW error: " + www.error());
        yield(false);
        co_return;
    }
    // Stored only when it is a picture the window can show, so a broken download never
    // replaces a good cached one. Decoded a slice per frame: a large picture never holds up
    // the game, and one whose data would inflate past its size is refused before that.
    PngDecoder decoder(www.text(), pictureLimits());
    while (decoder.step(limits.decodeSliceBytes) == PngDecoder::State::Working)
        co_await nextFrame();
    if (decoder.state() != PngDecoder::State::Done) {
        logError("Bad image " + fileName + ": " + decoder.error());
        yield(false);
        co_return;
    }
    DataFiles* f = files();
    // True only when the file was written. The downloaded bytes are stored, not the decoded
    // pixels, so showPicture decodes them again.
    yield(f != nullptr && f->write(fileName, www.text()));
}

PngLimits SelfCrossPromotionHandler::pictureLimits() const {
    PngLimits pngLimits;
    pngLimits.maxSide = limits.imageMaxSide;
    // The cast comes before the multiplication so that the product is formed in size_t; a side of
    // 46341 squared would already overflow a 32-bit int. The default side of 2048 allows 4194304
    // pixels.
    pngLimits.maxPixels = static_cast<std::size_t>(limits.imageMaxSide) * limits.imageMaxSide;
    pngLimits.maxInputBytes = limits.imageBytes;
    return pngLimits;
}

Routine SelfCrossPromotionHandler::showPicture(int index) {
    Busy busy(*this);
    const std::string name = spriteName(index);
    DataFiles* f = files();
    std::optional<std::string> bytes;
    if (f != nullptr && f->exists(imageFileName(index)))
        bytes = f->read(imageFileName(index), limits.imageBytes);
    // The file can be gone or unreadable by now although fill saw it; the image is then hidden so
    // that no earlier picture stays beside the new app's link.
    if (!bytes) {
        if (Image* image = PromoImage.get()) image->setEnabled(false);
        co_return;
    }
    PngDecoder decoder(std::move(*bytes), pictureLimits());
    while (decoder.step(limits.decodeSliceBytes) == PngDecoder::State::Working)
        co_await nextFrame();
    // The image is looked up again after the waits, since it may have been destroyed during the
    // decode.
    Image* image = PromoImage.get();
    if (decoder.state() != PngDecoder::State::Done) {
        logError("Bad image " + imageFileName(index) + ": " + decoder.error());
        if (image != nullptr) image->setEnabled(false);
        co_return;
    }
    const bool stored = SpriteStore::install(engine()).set(name, decoder.take());
    // A newer catalogue chose another app while this one decoded: its picture is not shown
    // with that app's link.
    if (image == nullptr || index != randomNumberofApps) co_return;
    // The sprite name is set only when the store took the picture; otherwise the image is
    // disabled.
    if (stored) image->sprite = name;
    image->setEnabled(stored);
}

std::function<void()> SelfCrossPromotionHandler::getBtnAction(std::string appId) {
    // Captures the engine and a copy of the identifier, not the handler, so a click needs nothing
    // from the handler's state. The engine must outlive the button's listener.
    return [engine = &engine(), appId = std::move(appId)] {
        if (Device* device = engine->extension<Device>())
            device->openStorePage(appId);
        else
            logError("no device service to open the store page of " + appId);
    };
}

}  // namespace jb::game

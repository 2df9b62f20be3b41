#pragma once
// RewardLedger: the record of finished rewarded videos and the rewards paid for them, kept so
// that a check can hold the rule "each finished video pays at most once". The ad layer reports
// into it (videoFinished when a network says a video was watched to the end, rewardPaid when the
// reward for that video is handed out); the headless monkey reads it every frame. It is an
// engine extension, one per app run:
//
//     RewardLedger& ledger = RewardLedger::of(engine);
//     const int video = ledger.videoFinished("unity");
//     ...
//     ledger.rewardPaid(video);

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Engine.h"

namespace jb {

class RewardLedger {
public:
    /// A second payment (or a payment for a video never finished), as the check reports it.
    struct Violation {
        int video = 0;
        std::string what;
    };

    /// The engine's ledger, added on first use.
    static RewardLedger& of(Engine& engine) {
        if (RewardLedger* l = engine.extension<RewardLedger>()) return *l;
        return engine.emplaceExtension<RewardLedger>();
    }

    /// A rewarded video from network finished; returns its id (1, 2, ... in order).
    int videoFinished(std::string_view network) {
        videos_.push_back({std::string(network), 0});
        return static_cast<int>(videos_.size());
    }

    /// The reward for video id was paid. Paying twice, or for an id never finished, is recorded
    /// as a violation (the payment itself is the caller's business).
    void rewardPaid(int id) {
        if (id < 1 || id > static_cast<int>(videos_.size())) {
            violations_.push_back(
                {id, "reward paid for video " + std::to_string(id) + ", which never finished"});
            return;
        }
        Video& v = videos_[static_cast<std::size_t>(id - 1)];
        if (++v.payments > 1)
            violations_.push_back({id, "video " + std::to_string(id) + " from " + v.network +
                                           " paid " + std::to_string(v.payments) + " times"});
    }

    /// Videos finished and rewards paid so far.
    int finished() const { return static_cast<int>(videos_.size()); }
    int paid() const {
        int n = 0;
        for (const Video& v : videos_) n += v.payments;
        return n;
    }
    /// Every violation so far, in order.
    const std::vector<Violation>& violations() const { return violations_; }

private:
    struct Video {
        std::string network;
        int payments = 0;
    };
    std::vector<Video> videos_;
    std::vector<Violation> violations_;
};

}  // namespace jb

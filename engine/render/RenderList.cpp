/*
 * Turns the running render components into one frame's RenderList. Drawn poses come first: part
 * motions and drawn offsets go into PoseMemo, which then composes each object's world matrix at
 * most once per frame. Items are gathered from those poses, then models, which mark the items they
 * cover, then lights. Each drawing camera finally culls these shared lists into its own pass, with
 * a shadow view, particles, decals and flares. Passes refer to items and models by index, so
 * neither list may be reordered once the passes are being filled.
 */
#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/DrawnOffset.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/PartMotion.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/WorldEffects.h"
#include "engine/scene/GameObject.h"

namespace jb {

// Out-of-range levels take the nearest end, so -1 acts as 0 and 7 as 2. Level 0 has a shadow map
// size of 0, which makes buildRenderList skip all shadow planning.
QualitySettings qualitySettings(int level) {
    switch (std::clamp(level, 0, 2)) {
        case 0:
            return {0.55f, 0, 0, 0.3f, 12};
        case 1:
            return {0.8f, 1024, 45, 0.6f, 20};
        default:
            return {1.0f, 2048, 70, 1.0f, 32};
    }
}

float quantizeCapsuleRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 1) return 1;
    // For example 2.6 / 0.25 = 10.4 rounds to 10, giving 2.5. The cap of 20 bounds how many
    // different capsule meshes can be asked for.
    return std::min(20.0f, std::round(ratio / kCapsuleRatioStep) * kCapsuleRatioStep);
}

int detailSegments(float radius, float distance, float tanHalfFovY, int full) {
    // Both reduced counts are held to full: a full count of 32 gives 16 and 8, while 12 gives 8
    // and 8.
    const int half = std::min(full, std::max(8, full / 2));
    const int low = std::min(full, 8);
    // Written as negated comparisons so that NaN also ends here, along with a camera exactly at
    // the centre, before the division below.
    if (!(distance > 0) || !(tanHalfFovY > 0)) return full;
    // Share of the view's half-height that the radius covers. With radius 1 and tanHalfFovY 0.5, 8
    // m gives 0.25 (full), 20 m gives 0.1 (half) and 50 m gives 0.04 (low).
    const float span = radius / (distance * tanHalfFovY);
    if (!(span < 0.2f)) return full;  // NaN too
    return span >= 0.05f ? half : low;
}

// An item seen by two cameras counts twice, and items covered by a model are counted too.
int RenderList::drawnItems() const {
    std::size_t n = 0;
    for (const CameraPass& p : passes) n += p.visible.size();
    return static_cast<int>(n);
}

int RenderList::particleCount() const {
    std::size_t n = 0;
    for (const CameraPass& p : passes) n += p.blended.size() + p.additive.size();
    return static_cast<int>(n);
}

namespace {

/// Drawn world matrices of the frame, each object's composed once: a table indexed by the
/// object's slot, whose entries count as filled only when stamped with the current frame.
struct PoseMemo {
    // The three stamps are separate because motion and offset are recorded before the world matrix
    // exists in the same frame. A fresh entry's 0 never matches, since begin() leaves the frame
    // stamp at 1 or more.
    struct Entry {
        std::uint32_t worldStamp = 0;
        std::uint32_t motionStamp = 0;
        std::uint32_t offsetStamp = 0;
        Quat motion{1, 0, 0, 0};
        glm::mat4 offset{1};
        glm::mat4 world{1};
    };
    // Kept between frames with the engine extension; raising the stamp invalidates every entry
    // without touching it.
    std::vector<Entry> table;
    std::vector<const GameObject*> chain;
    std::uint32_t stamp = 0;

    void begin() {
        if (++stamp == 0) {  // wrapped: old stamps could match again
            table.assign(table.size(), Entry{});
            stamp = 1;
        }
    }

    // May grow the table and so invalidate references returned earlier. Growth at least doubles:
    // index 100 in a table of 64 resizes it to 128.
    Entry& at(const GameObject& o) {
        const std::size_t i = o.slot().index();
        if (i >= table.size()) table.resize(std::max(i + 1, table.size() * 2));
        return table[i];
    }

    // The first motion of the frame replaces whatever an earlier frame left; further ones on the
    // same object multiply on the right, in call order.
    void addMotion(const GameObject& o, const Quat& q) {
        Entry& e = at(o);
        if (e.motionStamp != stamp) {
            e.motionStamp = stamp;
            e.motion = Quat{1, 0, 0, 0};
        }
        e.motion = e.motion * q;
    }

    void addOffset(const GameObject& o, const glm::mat4& local) {
        Entry& e = at(o);
        if (e.offsetStamp != stamp) {
            e.offsetStamp = stamp;
            e.offset = glm::mat4(1);
        }
        e.offset = e.offset * local;
    }

    // Climbs to the nearest ancestor already composed this frame, then works back down, so
    // siblings share their parents' work. All addMotion and addOffset calls must come first,
    // because a stored matrix does not pick up later ones. The returned reference lasts only until
    // the table next grows.
    const glm::mat4& world(const GameObject& o) {
        if (at(o).worldStamp == stamp) return at(o).world;
        chain.clear();
        const GameObject* p = &o;
        while (p != nullptr && at(*p).worldStamp != stamp) {
            chain.push_back(p);
            p = p->parent();
        }
        // No entry is added from here on, so references into the table stay valid.
        glm::mat4 m = p != nullptr ? at(*p).world : glm::mat4(1);
        // The chain was gathered from child to root, so it is walked backwards to have each
        // parent's matrix ready before its child's.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const GameObject& c = **it;
            Entry& e = at(c);
            const Quat extra = e.motionStamp == stamp ? e.motion : Quat{1, 0, 0, 0};
            m = glm::translate(m, c.localPosition());
            if (e.offsetStamp == stamp) {
                // The order is translation, local rotation, offset, part motion, scale. The offset
                // thus acts along the object's own rotated axes, and neither its part motion nor
                // its scale alters it.
                m *= glm::mat4_cast(c.localRotation());
                m *= e.offset * glm::mat4_cast(extra);
            } else {
                m *= glm::mat4_cast(c.localRotation() * extra);
            }
            m = glm::scale(m, c.localScale());
            // Stored with scale, motion and offset included, so all of them carry over to the
            // children.
            e.world = m;
            e.worldStamp = stamp;
        }
        return at(o).world;
    }
};

float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Appends one item and files its index under its layer. The bounding sphere is centred on the
// object and its radius is half the diagonal of the drawn size: a 2 x 1 x 2 box has diagonal 3 and
// radius 1.5.
void addItem(RenderList& out, const ShapeRenderer& r, const glm::mat4& world) {
    DrawItem d;
    d.renderer = &r;
    d.shape = r.shape;
    d.layer = r.gameObject().layer();
    const bool plane = r.shape == PrimitiveShape::Plane;
    // Lengths of the drawn axes: the world size of the primitive, shear included.
    const Vec3 axis{glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                    glm::length(glm::vec3(world[2]))};
    // The absolute value keeps extents positive for mirrored (negative) sizes; a plane has no
    // thickness, whatever its size.y says.
    const Vec3 extent = axis * glm::abs(Vec3{r.size.x, plane ? 0.0f : r.size.y, r.size.z});
    d.center = glm::vec3(world[3]);
    d.radius = 0.5f * glm::length(extent);
    float stretch = 1;
    if (r.shape == PrimitiveShape::Capsule) {
        const float width = std::max(extent.x, extent.z);
        // A capsule 1 wide and 2.1 high gets ratio 2 and stretch 0.5. Its y scale is then 1.05,
        // which times the mesh height of 2 restores 2.1, so rounding changes the caps' shape but
        // not the height. Zero width falls back to ratio 1.
        d.capsuleRatio = quantizeCapsuleRatio(width > 0 ? extent.y / width : 1);
        stretch = 1.0f / d.capsuleRatio;
    }
    d.model = glm::scale(world, Vec3{r.size.x, (plane ? 1.0f : r.size.y) * stretch, r.size.z});
    d.color = {clamp01(r.color.r), clamp01(r.color.g), clamp01(r.color.b), clamp01(r.color.a)};
    const Vec2 off = r.drawnTextureOffset();
    d.uv = {off.x, off.y, std::isfinite(r.textureScale.x) ? r.textureScale.x : 1.0f,
            std::isfinite(r.textureScale.y) ? r.textureScale.y : 1.0f};
    d.unlit = r.unlit;
    d.castShadows = r.castShadows;
    d.transparent = r.color.a < 0.999f;
    d.doubleSided = plane;
    // The index is taken before the item is pushed, when the list's size equals the position the
    // item is about to get.
    out.byLayer[static_cast<std::size_t>(d.layer)].push_back(
        static_cast<std::uint32_t>(out.items.size()));
    out.items.push_back(d);
}

// Leaves receivesShadow false; markReceivers sets it later for the refs in a pass's visible list.
DrawRef drawRef(const RenderList& list, const CameraView& view, std::uint32_t i, float distance) {
    const DrawItem& d = list.items[i];
    return {i, static_cast<std::uint16_t>(
                   detailSegments(d.radius, distance, view.tanHalfFovY, list.quality.segments))};
}

// Walking layer by layer gives the visible list its layer-then-item order, and lets an empty or
// masked layer be skipped without looking at its items.
void cullItems(const RenderList& list, const Camera& cam, const CameraView& view, float scale,
               std::vector<DrawRef>& visible) {
    for (int layer = 0; layer < Camera::kLayerCount; ++layer) {
        const auto& bucket = list.byLayer[static_cast<std::size_t>(layer)];
        if (bucket.empty() || !cam.drawsLayer(layer)) continue;
        const float limit = cam.cullDistance(layer) * scale;
        for (std::uint32_t i : bucket) {
            const DrawItem& d = list.items[i];
            const float distance = glm::length(d.center - view.position);
            // Measured to the centre, so a large item goes when its centre passes the limit, even
            // if its near side is still closer.
            if (distance > limit) continue;
            if (!view.seesSphere(d.center, d.radius)) continue;
            visible.push_back(drawRef(list, view, i, distance));
        }
    }
}

void planShadow(const RenderList& list, const Camera& cam, const CameraView& view,
                ShadowView& shadow) {
    const QualitySettings& q = list.quality;
    shadow.mapSize = q.shadowMapSize;
    shadow.enabled = true;
    // An orthographic box around the part of the view nearest the camera, snapped to texels so
    // shadows do not shimmer as the camera moves.
    const float radius = q.shadowDistance * 0.5f;
    const Vec3 centre = view.position + view.forward * radius;
    const Vec3 dir = list.sunDirection;
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical sun uses z as up.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    glm::mat4 lightView = glm::lookAt(centre - dir * (radius * 3), centre, up);
    const float texel = 2 * radius / static_cast<float>(q.shadowMapSize);
    // Measures how far the world origin lies past a texel edge and shifts the view back by that
    // much, which ties the texel grid to the world. With a texel of 0.5 and an origin x of 3.2,
    // the remainder is 0.2 and the origin moves to 3.0.
    const glm::vec4 origin = lightView * glm::vec4(0, 0, 0, 1);
    const glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    lightView = glm::translate(glm::mat4(1), glm::vec3(-snap, 0)) * lightView;
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6);
    shadow.lightViewProj = lightProj * lightView;
    // Casters: what can reach into the box seen from the sun, which is all the map holds.
    const float depthRange = radius * 6;
    // Goes through all items rather than the pass's visible ones, because something outside the
    // view can still throw a shadow into it.
    for (std::uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        if (!d.castShadows || d.transparent || !cam.drawsLayer(d.layer)) continue;
        // An upward-facing plane under a sun from above (ground, water) could only shade what
        // lies beneath it, hidden behind it; leaving it out spares the map its largest fills.
        if (d.shape == PrimitiveShape::Plane && dir.y < 0 &&
            glm::normalize(glm::vec3(d.model[1])).y > 0.5f)
            continue;
        // The light looks along its negative z, so -p.z is the depth from the sun's eye point.
        // Each bound is widened by the item's radius to keep casters that only partly reach into
        // the box.
        const glm::vec4 p = lightView * glm::vec4(d.center, 1);
        if (std::abs(p.x) > radius + d.radius || std::abs(p.y) > radius + d.radius ||
            -p.z < 0.1f - d.radius || -p.z > depthRange + d.radius)
            continue;
        // Detail follows the distance from the camera, not from the sun, as in the drawn view.
        shadow.casters.push_back(drawRef(list, view, i, glm::length(d.center - view.position)));
    }
}

/// The models: their poses, the parts they stand in for and their bounding spheres.
void collectModels(RenderRegistry& reg, PoseMemo& poses, RenderList& out) {
    // Needs out.items complete, because the covering step below writes coveredBy into them and
    // sizes each model's sphere from them.
    out.models.clear();
    reg.forEach<ModelRenderer>([&](ModelRenderer& m) {
        if (!m.drawable()) return;
        ModelItem mi;
        mi.renderer = &m;
        const glm::mat4 world = poses.world(m.gameObject());
        mi.model = glm::scale(world, m.drawnScale());
        const Vec3 ahead{world[2]};
        const float len = glm::length(ahead);
        // An object scaled to nothing has no usable forward axis, so the default one stands in and
        // avoids dividing by zero.
        mi.rolled = m.roll(Vec3{world[3]}, len > 1e-6f ? ahead / len : kForward);
        mi.layer = m.gameObject().layer();
        mi.tint = {clamp01(m.tint.r), clamp01(m.tint.g), clamp01(m.tint.b), clamp01(m.tint.a)};
        mi.castShadows = m.castShadows;
        if (const Animator* a = m.gameObject().getComponentInParent<Animator>();
            a != nullptr && a->isActiveAndEnabled() && a->layerCount() > 0) {
            mi.pose = a->pose(0);
            mi.animated = true;
            // Stored on the renderer so that a later frame without a running animator can take the
            // branch below.
            m.keepPose(mi.pose);
        } else if (m.keptPose()) {
            // Its animator went (a ragdoll): hold the last pose rather than snap to rest.
            mi.pose = *m.keptPose();
            mi.animated = true;
        }
        out.models.push_back(mi);
    });
    if (out.models.empty()) return;
    std::vector<std::pair<const GameObject*, std::int32_t>> hiders;
    for (std::size_t i = 0; i < out.models.size(); ++i)
        if (out.models[i].renderer->hidesParts)
            hiders.emplace_back(&out.models[i].renderer->gameObject(),
                                static_cast<std::int32_t>(i));
    // Sorted by object address purely for the binary search. If two hiding models share an object,
    // the lower model index comes first and wins.
    std::sort(hiders.begin(), hiders.end());
    std::vector<Vec3> lo(out.models.size(), Vec3{0}), hi(out.models.size(), Vec3{0});
    // Records whether lo and hi hold a real bound yet; without it their initial zeros would
    // stretch every box to the world origin.
    std::vector<char> any(out.models.size(), 0);
    if (!hiders.empty()) {
        for (DrawItem& d : out.items) {
            // The climb starts at the item's own object and stops at the first match, so with
            // nested models the nearest one claims the item.
            for (const GameObject* o = &d.renderer->gameObject(); o != nullptr; o = o->parent()) {
                const auto it = std::lower_bound(
                    hiders.begin(), hiders.end(), o,
                    [](const auto& h, const GameObject* key) { return h.first < key; });
                if (it == hiders.end() || it->first != o) continue;
                d.coveredBy = it->second;
                const auto k = static_cast<std::size_t>(it->second);
                const Vec3 a = d.center - Vec3{d.radius}, b = d.center + Vec3{d.radius};
                lo[k] = any[k] ? glm::min(lo[k], a) : a;
                hi[k] = any[k] ? glm::max(hi[k], b) : b;
                any[k] = 1;
                break;
            }
        }
    }
    for (std::size_t k = 0; k < out.models.size(); ++k) {
        ModelItem& mi = out.models[k];
        if (any[k]) {
            mi.center = (lo[k] + hi[k]) * 0.5f;
            // Half the box's diagonal plus a quarter: a 2 x 1 x 2 box gives 1.5, then 1.875.
            mi.radius = glm::length(hi[k] - lo[k]) * 0.5f * 1.25f;
        } else {
            // With no covered items to measure, the radius is twice the longest model axis: 2 m at
            // unit scale, 6 m at scale 3.
            mi.center = glm::vec3(mi.model[3]);
            mi.radius = 2.0f * std::max({glm::length(glm::vec3(mi.model[0])),
                                         glm::length(glm::vec3(mi.model[1])),
                                         glm::length(glm::vec3(mi.model[2]))});
        }
    }
}

// Applies the same layer, distance and frustum tests as cullItems, but from the centre of the
// model's bounds, which may differ from the object's position.
void cullModels(const RenderList& list, const Camera& cam, const CameraView& view, float scale,
                std::vector<std::uint32_t>& visible) {
    for (std::uint32_t i = 0; i < list.models.size(); ++i) {
        const ModelItem& m = list.models[i];
        if (!cam.drawsLayer(m.layer)) continue;
        if (glm::length(m.center - view.position) > cam.cullDistance(m.layer) * scale) continue;
        if (view.seesSphere(m.center, m.radius)) visible.push_back(i);
    }
}

/// Models whose sphere reaches into the shadow map's box.
void modelCasters(const RenderList& list, const Camera& cam, ShadowView& shadow) {
    const glm::mat4& m = shadow.lightViewProj;
    // The length of a matrix row tells how far one metre moves a point in clip space. With a 35 m
    // shadow radius that is 1 / 35, so a 2 m sphere is accepted up to 1 + 2 / 35, about 1.057.
    const Vec3 rowX{m[0][0], m[1][0], m[2][0]};
    const Vec3 rowY{m[0][1], m[1][1], m[2][1]};
    const float sx = glm::length(rowX), sy = glm::length(rowY);
    for (std::uint32_t i = 0; i < list.models.size(); ++i) {
        const ModelItem& mi = list.models[i];
        if (!mi.castShadows || !cam.drawsLayer(mi.layer)) continue;
        const glm::vec4 c = m * glm::vec4(mi.center, 1);
        if (std::abs(c.x) <= 1 + mi.radius * sx && std::abs(c.y) <= 1 + mi.radius * sy)
            shadow.modelCasters.push_back(i);
    }
}

/// Marks the visible items the shadow map can darken: lit ones whose bounding sphere reaches
/// into the map's square or in front of its far plane. What lies nearer the sun than the near
/// plane still counts (the map's test passes there, but it is left to the back end).
void markReceivers(const RenderList& list, const ShadowView& shadow, std::vector<DrawRef>& refs) {
    // The projection is orthographic: clip x, y and z are affine in world space, and a sphere
    // of radius r spans r times the length of each row of the matrix's linear part.
    const glm::mat4& m = shadow.lightViewProj;
    const Vec3 rowX{m[0][0], m[1][0], m[2][0]};
    const Vec3 rowY{m[0][1], m[1][1], m[2][1]};
    const Vec3 rowZ{m[0][2], m[1][2], m[2][2]};
    const float sx = glm::length(rowX), sy = glm::length(rowY), sz = glm::length(rowZ);
    for (DrawRef& r : refs) {
        const DrawItem& d = list.items[r.item];
        if (d.unlit) {
            r.receivesShadow = false;
            continue;
        }
        // No divide by w is needed, as an orthographic projection leaves it at 1.
        const glm::vec4 c = m * glm::vec4(d.center, 1);
        r.receivesShadow = std::abs(c.x) <= 1 + d.radius * sx &&
                           std::abs(c.y) <= 1 + d.radius * sy && c.z <= 1 + d.radius * sz;
    }
}

// Particles are culled by layer and frustum only, not by the layer's draw distance. The sprite's
// full size serves as the sphere's radius.
void collectParticles(RenderRegistry& reg, const Camera& cam, const CameraView& view,
                      CameraPass& pass) {
    reg.forEach<ParticleEmitter>([&](ParticleEmitter& e) {
        if (!e.isActiveAndEnabled() || !cam.drawsLayer(e.gameObject().layer())) return;
        auto& out = e.additive() ? pass.additive : pass.blended;
        for (const Particle& p : e.particles()) {
            const float size = e.particleSize(p);
            if (!view.seesSphere(p.position, size)) continue;
            out.push_back({p.position, size, e.particleColor(p)});
        }
    });
}

void collectEffects(const WorldEffects& fx, const Camera& cam, const CameraView& view,
                    CameraPass& pass) {
    // World effects have no game object, so they count as layer 0; a camera that skips this layer
    // gets no decals either.
    if (!cam.drawsLayer(0)) return;
    for (const EffectParticle& p : fx.particles()) {
        const float size = WorldEffects::sizeAt(p);
        if (!view.seesSphere(p.position, size)) continue;
        ParticleSprite s{p.position, size, WorldEffects::colorAt(p), static_cast<float>(p.shape),
                         p.angle};
        // The angle comes from the velocity's parts along the camera's right and up axes: moving
        // right gives 0, moving up a quarter turn. It replaces the particle's own angle and
        // differs between cameras.
        if (p.shape == SpriteShape::Streak) {
            // A streak lies along its motion as the camera sees it.
            const float x = glm::dot(p.velocity, view.right), y = glm::dot(p.velocity, view.up);
            s.angle = std::atan2(y, x);
        }
        (p.additive ? pass.additive : pass.blended).push_back(s);
    }
    for (const Decal& d : fx.decals()) {
        // Half the diagonal of a square is about 0.707 of its side, so 0.75 covers the mark at any
        // turn.
        if (!view.seesSphere(d.position, d.size * 0.75f)) continue;
        pass.decals.push_back(
            {d.position, d.size, WorldEffects::decalColor(d), static_cast<float>(d.kind), d.angle});
    }
}

void collectFlares(RenderRegistry& reg, PoseMemo& poses, const CameraView& view, CameraPass& pass) {
    reg.forEach<LensFlare>([&](LensFlare& f) {
        if (!f.isActiveAndEnabled()) return;
        const float b = std::isfinite(f.brightness) ? std::clamp(f.brightness, 0.0f, 4.0f) : 0.0f;
        if (b <= 0) return;
        const Vec3 p = glm::vec3(poses.world(f.gameObject())[3]);
        Vec2 s;
        float depth = 0;
        if (!view.project(p, s, depth) || depth > view.farClip || s.x < 0 || s.x > 1 || s.y < 0 ||
            s.y > 1)
            return;
        // Flares need the depth-buffer value rather than the depth from project(), so the clip
        // position is divided by w and moved from -1..1 to 0..1: 0.9 becomes 0.95.
        const glm::vec4 clip = view.projection * view.view * glm::vec4(p, 1);
        pass.flares.push_back({s, (clip.z / clip.w) * 0.5f + 0.5f, f.color, b});
    });
}

/// The first running light of a kind in hierarchy order.
const Light* firstLight(const Engine& engine, RenderRegistry& reg, LightKind kind) {
    const Light* best = nullptr;
    reg.forEach<Light>([&](Light& l) {
        if (l.kind != kind || !l.isActiveAndEnabled()) return;
        // The registry's own order is not relied on; each candidate is compared with the best so
        // far, and null comes back if none runs.
        if (best == nullptr || hierarchyBefore(engine, l.gameObject(), best->gameObject()))
            best = &l;
    });
    return best;
}

}  // namespace

// The order of the steps matters: motions and offsets before the first world() call, items before
// models, and lights before the passes, which need the sun for their shadows.
void buildRenderList(Engine& engine, const RenderSettings& settings, RenderList& out) {
    PoseMemo* poses = engine.extension<PoseMemo>();
    if (poses == nullptr) poses = &engine.emplaceExtension<PoseMemo>();
    poses->begin();
    RenderRegistry& reg = RenderRegistry::of(engine);

    const bool sized = settings.width > 0 && settings.height > 0;
    out.width = sized ? settings.width : 1280;
    out.height = sized ? settings.height : 720;
    out.quality = qualitySettings(settings.quality);
    RenderContext& ctx = renderContext(engine);
    ctx.width = out.width;
    ctx.height = out.height;
    ctx.drawDistanceScale = out.quality.drawDistance;

    // Part motion first: it bends the drawn pose of its object and everything below it.
    reg.forEach<PartMotion>([&](PartMotion& pm) {
        if (pm.isActiveAndEnabled()) poses->addMotion(pm.gameObject(), pm.currentRotation());
    });
    reg.forEach<DrawnOffset>([&](DrawnOffset& d) {
        if (d.isActiveAndEnabled()) poses->addOffset(d.gameObject(), d.local());
    });

    out.items.clear();
    for (auto& bucket : out.byLayer) bucket.clear();
    reg.forEach<ShapeRenderer>([&](ShapeRenderer& r) {
        if (r.drawable()) addItem(out, r, poses->world(r.gameObject()));
    });
    collectModels(reg, *poses, out);
    // The wrap is done in double before narrowing, so that a long session keeps its precision;
    // below 3600 a float still resolves about a quarter of a millisecond.
    out.time = static_cast<float>(std::fmod(engine.clock().time(), 3600.0));

    out.sunDirection = defaultSunDirection();
    out.sun = defaultSunRadiance();
    out.ambient = defaultAmbientRadiance();
    if (const Light* sun = firstLight(engine, reg, LightKind::Directional)) {
        // A running sun with zero intensity gives black rather than the default, which lets a
        // scene turn sunlight off.
        out.sun = sun->radiance();
        // The w of 0 drops the translation, leaving the object's forward axis; a zero scale makes
        // it vanish, hence the fallback.
        const Vec3 d = glm::vec3(poses->world(sun->gameObject()) * glm::vec4(0, 0, 1, 0));
        out.sunDirection = glm::length(d) > 1e-6f ? glm::normalize(d) : defaultSunDirection();
    }
    if (const Light* amb = firstLight(engine, reg, LightKind::Ambient))
        out.ambient = amb->radiance();

    const std::vector<Camera*> cams = drawingCameras(engine);
    const WorldEffects* fx = engine.extension<WorldEffects>();
    // Surviving passes keep last frame's contents and storage, so each list must be cleared below
    // or old entries would be drawn again.
    out.passes.resize(cams.size());
    out.motionBlur = 0;
    const float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
    const bool sunLit = out.sun.x + out.sun.y + out.sun.z > 0;
    for (std::size_t i = 0; i < cams.size(); ++i) {
        const Camera& cam = *cams[i];
        CameraPass& pass = out.passes[i];
        pass.camera = &cam;
        pass.view = makeCameraView(cam, aspect);
        pass.clear = cam.clearFlags;
        pass.clearColor = cam.clearColor;
        pass.fogColor = {cam.clearColor.r, cam.clearColor.g, cam.clearColor.b};
        // Fog closes at the scaled draw distance. With a far clip of 500 m at quality 0 it ends at
        // 275 m and starts at 151.25 m.
        pass.fogEnd = cam.fog ? pass.view.farClip * out.quality.drawDistance : 0.0f;
        pass.fogStart = pass.fogEnd * 0.55f;
        pass.visible.clear();
        pass.shadow.enabled = false;
        pass.shadow.casters.clear();
        pass.shadow.modelCasters.clear();
        pass.visibleModels.clear();
        pass.blended.clear();
        pass.additive.clear();
        pass.decals.clear();
        pass.flares.clear();
        if (const MotionBlur* mb = cam.gameObject().getComponent<MotionBlur>();
            mb && mb->isActiveAndEnabled())
            out.motionBlur = std::max(out.motionBlur, mb->effectiveAmount());

        const float scale = std::clamp(out.quality.drawDistance, 0.0f, 1.0f);
        cullItems(out, cam, pass.view, scale, pass.visible);
        cullModels(out, cam, pass.view, scale, pass.visibleModels);
        if (out.quality.shadowMapSize > 0 && sunLit && !pass.visible.empty()) {
            // Must come first: the two calls after it read the lightViewProj set here.
            planShadow(out, cam, pass.view, pass.shadow);
            markReceivers(out, pass.shadow, pass.visible);
            modelCasters(out, cam, pass.shadow);
        }
        collectParticles(reg, cam, pass.view, pass);
        if (fx != nullptr) collectEffects(*fx, cam, pass.view, pass);
        if (i == 0) collectFlares(reg, *poses, pass.view, pass);
    }

    // Cleared even when the UI is not wanted, so that a reused list shows no widgets from an
    // earlier frame.
    out.ui.widgets.clear();
    out.ui.labels.clear();
    out.ui.width = out.width;
    out.ui.height = out.height;
    if (settings.includeUi) {
        if (const UiSystem* ui = engine.extension<UiSystem>()) {
            // The UI's own screen size replaces the frame's, since its widgets are laid out in
            // those pixels.
            out.ui.width = ui->screen().width;
            out.ui.height = ui->screen().height;
            out.ui.widgets = ui->visibleWidgets();
            out.ui.labels = ui->labels();
        }
    }
}

// Separate from buildRenderList, so a frame can be rebuilt without advancing particles. Quality 0
// passes on an emission scale of 0.3; disabled emitters are not advanced, and collectParticles
// skips them too.
void simulateParticles(Engine& engine, float dt, int quality) {
    const float scale = qualitySettings(quality).particleScale;
    if (WorldEffects* fx = engine.extension<WorldEffects>()) fx->simulate(dt, scale);
    RenderRegistry::of(engine).forEach<ParticleEmitter>([&](ParticleEmitter& e) {
        if (e.isActiveAndEnabled()) e.simulate(dt, scale);
    });
}

}  // namespace jb

#pragma once
// Scenes and templates from JSON files.
//
// FILE FORMAT
//
// A scene file:
//
//     {
//       "version": 1,                              optional; 1 when given
//       "uses": ["../templates", "boss.json"],     template files or folders this scene needs
//       "objects": [ OBJECT, ... ]                 the scene's roots, in order
//     }
//
// A template file (one or more templates):
//
//     {
//       "version": 1,
//       "uses": ["bullet.json"],                   templates these ones nest or refer to
//       "templates": [ OBJECT, ... ]               each entry is a template root; its "name"
//     }                                            (required) is the template's name
//
// "uses" entries are relative to the folder of the file that lists them. A folder stands for
// every *.json file directly in it, in name order. Listed files are loaded transitively into
// the engine's template library (Engine::addTemplate) before the scene is built; a file
// already loaded into the same engine is not loaded again, so a scene can be reloaded and
// several scenes can share template folders. Templates may also be found by name among the
// templates already in the library (loaded earlier or added by code). A template name may be
// defined only once: a second definition (in the same load or already in the library) fails
// the load. Template loading is all or nothing: the library changes only when the whole load
// (templates and the scene) succeeded.
//
// An OBJECT:
//
//     {
//       "name": "PlayButton",          default "GameObject"; no '/' in names
//       "tag": "Untagged",
//       "layer": 0,                    0..31
//       "active": true,
//       "static": false,
//       "position": [0, 0, 0],         local, metres
//       "rotation": [0, 0, 0],         local Euler angles in degrees, applied about z, x, y
//       "scale": [1, 1, 1],            or one number for a uniform scale
//       "template": "Enemy",           optional: the object is a copy of this template (with
//                                      its subtree); the keys above override the copy's
//                                      values and "components"/"children" are added to it.
//                                      The name defaults to the template's name.
//       "components": [ { "type": "Spinner", "enabled": true, "fields": { ... } } ],
//       "children": [ OBJECT, ... ]
//     }
//
// Unknown keys anywhere are errors (typos do not pass silently), and so are duplicate keys.
// A component "type" is a registered type name (registerComponent); "fields" sets the fields
// its TypeInfo lists, by name. Fields not given keep the values the class gives them.
//
// FIELD VALUES (an array field takes a JSON array of the element form):
//
//     bool          true / false
//     int           a JSON integer within 32 bits (2.0 is not an integer)
//     float         any number that fits a float
//     string        "text"
//     Vec2, Vec3    [x, y] / [x, y, z]
//     Color         [r, g, b, a] or [r, g, b] (channels 0..1), or "#rrggbbaa" / "#rrggbb"
//     enum          the value's name ("Full"), or its index (2); a field declared without
//                   names takes indices only
//     object        an object path (below), or null
//     component     an object path: the first component of that object the field accepts;
//                   or {"object": PATH, "component": "TypeName"}: that object's first
//                   component of the registered type, which the field must accept; or null
//     template      a template name, or null
//     bound call    {"target": PATH, "component": "MainMenu", "op": "Play", "arg": 3}
//                   "component" may be omitted: the call then goes to every component of the
//                   target that has the operation. "arg" is optional; when given it must fit
//                   the operation's argument (integer, number, string, boolean, or an object
//                   PATH / null for an object argument); an operation without an argument
//                   takes none. Without "arg", the caller supplies the argument (a drop-down
//                   passes its new index).
//
// OBJECT PATHS name objects of the same file, '/'-separated:
//
//     "/Canvas/Panel/Button"   from the roots of the file: the first name is a scene root (in
//                              a template file: the template root, by its own name). The
//                              leading '/' may be left out ("Canvas/Panel/Button").
//     "./Gun/Muzzle"           from the root of the tree that holds the field: in a template
//                              file the template root, in a scene the holder's scene root.
//     "."                      that root itself.
//
// Among siblings of the same name the first wins. References are resolved after the whole
// file is built, so they may point forward. References inside a template keep pointing
// inside each copy made from it (nested copies here, Engine::instantiate at run time).
// Template references (fields) may form cycles; nested copies ("template" in an OBJECT) may
// not, and fail the load naming the cycle.
//
// ERRORS fail the whole load with one message: "<file>: <object path>: <Type.field[i]>:
// <what>" (syntax errors: "<file>: line L, column C: ..."). Nothing is half-loaded: trees are
// built detached, references and calls are checked, and only then handed over; no component
// callback runs while loading. Limits: kMaxFileBytes per file, kMaxJsonDepth bracket nesting
// and kMaxJsonValues values (both checked before anything is built), kMaxObjectDepth hierarchy
// levels, kMaxTemplateNesting templates nested in each other.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Engine.h"

namespace jb {

/// Largest scene or template file read, in bytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
/// Deepest nesting of JSON arrays and objects accepted.
inline constexpr int kMaxJsonDepth = 256;
/// Most JSON values (numbers, strings, literals, arrays, objects) in one file; the largest level
/// has about 32 000. Counted before anything is built, so a huge array costs no memory.
inline constexpr std::size_t kMaxJsonValues = 1000000;
/// Deepest object hierarchy (a root alone is depth 1), nested template copies included.
inline constexpr int kMaxObjectDepth = 64;
/// Longest chain of templates nested in each other.
inline constexpr int kMaxTemplateNesting = 32;

/// How one scene load may leave parts of its file unbuilt.
struct SceneLoadOptions {
    /// Paths of objects in the scene file ("/Levels/Level_05") that are built as bare objects:
    /// their name, tag, layer, flags and transform as the file gives them, but no template copy,
    /// components or children. A reference from elsewhere in the scene that leads into one of
    /// them reads as null, and a bound call whose target lies there is left out of its list.
    /// Template files the built part of the scene does not need are then not parsed: each
    /// "uses" file is first scanned for the names of its templates, and only a file one of
    /// whose templates is needed is read in full (a file the scan cannot read plainly, or that
    /// uses other files, always is). A later load finds the rest when it needs them.
    std::vector<std::string> unbuilt;
};

/// A build-list entry's builder that loads the scene file at path (and the template files it
/// uses) when the scene is loaded. Failure messages go to Engine::loadScene, which logs them
/// and keeps the current scene. options, when given, is asked at each load.
SceneBuilder jsonSceneBuilder(std::string path,
                              std::function<SceneLoadOptions(Engine&)> options = {});

/// Loads the scene file at path: its templates into the engine's library and its roots
/// (detached, not live) into out. On failure returns false with one message in error and
/// changes neither out nor the engine.
bool loadSceneFile(Engine& engine, const std::string& path, SceneContent& out, std::string& error,
                   const SceneLoadOptions& options = {});

/// Same as loadSceneFile for scene text already in memory; sourceName names it in messages
/// and "uses" entries are relative to baseDir.
bool loadSceneJson(Engine& engine, std::string_view json, SceneContent& out, std::string& error,
                   std::string_view sourceName = "<json>", std::string_view baseDir = ".");

/// Loads a template file, or every *.json file directly in a folder, with the template files
/// they use, into the engine's template library. All or nothing: on failure returns false
/// with one message and the library is unchanged. The caller decides how to report it.
bool loadTemplates(Engine& engine, const std::string& path, std::string& error);

/// Builds one object tree from the text of an OBJECT (see above), detached and not live:
/// hand it to Engine::addTemplate or copy it with Engine::instantiate. Paths are relative to
/// this tree; templates come from the engine's library. Returns null with a message on
/// failure.
std::unique_ptr<GameObject> buildObjectFromJson(Engine& engine, std::string_view json,
                                                std::string& error,
                                                std::string_view sourceName = "<json>");

}  // namespace jb

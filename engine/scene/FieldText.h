#pragma once
// Plain-text form of component fields, for scripts, logs and the inspector.
//
// Numbers use the shortest form that reads back to the same value; vectors and colours are
// space-separated components; flags are true/false; references show the referenced object's
// path (or "null"); arrays are "[a, b, c]".

#include <string>
#include <string_view>

#include "engine/scene/TypeInfo.h"

namespace jb {

/// The field's value as text.
std::string fieldToText(Component& c, const FieldInfo& f);
/// Sets a scalar field (bool, int, float, string, vectors, colour, enum by name or index) from
/// text; false with a message in error for other kinds or text of the wrong form.
bool fieldFromText(Component& c, const FieldInfo& f, std::string_view text, std::string& error);
/// Shortest decimal text of a float that reads back to the same float.
std::string floatToText(float v);

}  // namespace jb

"""A small reader for glTF 2.0 binaries (.glb): the JSON chunk, the binary chunk and typed
accessor reads. Enough for the art check; no third-party modules."""

import json
import struct

COMPONENT = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4),
             5126: ("f", 4)}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class GlbError(ValueError):
    pass


class Glb:
    def __init__(self, data):
        if len(data) < 20:
            raise GlbError("too short for a glb header")
        magic, version, length = struct.unpack_from("<4sII", data, 0)
        if magic != b"glTF" or version != 2:
            raise GlbError("not a glTF 2.0 binary")
        if length != len(data):
            raise GlbError("length field %d, file %d bytes" % (length, len(data)))
        off, self.json, self.bin = 12, None, b""
        while off + 8 <= len(data):
            size, kind = struct.unpack_from("<I4s", data, off)
            chunk = data[off + 8:off + 8 + size]
            if len(chunk) != size:
                raise GlbError("chunk runs past the end")
            if kind == b"JSON":
                self.json = json.loads(chunk.decode("utf-8"))
            elif kind == b"BIN\0":
                self.bin = chunk
            off += 8 + size
        if self.json is None:
            raise GlbError("no JSON chunk")

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls(f.read())

    def accessor(self, index):
        """The accessor's elements as tuples (or numbers for scalars)."""
        acc = self.json["accessors"][index]
        view = self.json["bufferViews"][acc["bufferView"]]
        fmt, size = COMPONENT[acc["componentType"]]
        width = WIDTH[acc["type"]]
        stride = view.get("byteStride", size * width)
        base = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        count = acc["count"]
        if base + stride * (count - 1) + size * width > view.get("byteOffset", 0) + view[
                "byteLength"] or view.get("byteOffset", 0) + view["byteLength"] > len(self.bin):
            raise GlbError("accessor %d runs past its buffer view" % index)
        out = []
        for i in range(count):
            vals = struct.unpack_from("<%d%s" % (width, fmt), self.bin, base + i * stride)
            out.append(vals[0] if width == 1 else vals)
        return out

    def summary(self):
        """What the check compares: nodes, bones, clips and their lengths, vertex and triangle
        counts per mesh, materials and textures."""
        j = self.json
        nodes = [n.get("name", "") for n in j.get("nodes", [])]
        skins = []
        for s in j.get("skins", []):
            skins.append([nodes[i] for i in s["joints"]])
        clips = {}
        for a in j.get("animations", []):
            end = 0.0
            for s in a["samplers"]:
                end = max(end, j["accessors"][s["input"]].get("max", [0])[0])
            clips[a.get("name", "")] = round(end, 4)
        meshes = {}
        for m in j.get("meshes", []):
            verts = tris = 0
            for p in m["primitives"]:
                verts += j["accessors"][p["attributes"]["POSITION"]]["count"]
                tris += j["accessors"][p["indices"]]["count"] // 3
            meshes[m.get("name", "")] = {"vertices": verts, "triangles": tris,
                                         "primitives": len(m["primitives"])}
        return {"nodes": sorted(nodes), "skins": skins, "clips": clips, "meshes": meshes,
                "materials": [m.get("name", "") for m in j.get("materials", [])],
                "textures": len(j.get("textures", []))}

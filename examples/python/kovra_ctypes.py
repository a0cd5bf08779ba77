"""Calls the plain exports of KOVRA_function64 from Python through ctypes.

A small module for the add-on's Python side: it loads the library (libKOVRA_function64.so.1 on
Linux, KOVRA_function64.dll on Windows), declares a dozen exports with their ctypes
signatures, and wraps them in functions that take and return Python lists. Host records are
ctypes Structures of the layouts in include/kovra/records.h; only the fields the exports
here read are declared, at their fixed offsets, the rest is padding.

    import kovra_ctypes
    kovra = kovra_ctypes.load()                  # or load("/path/to/libKOVRA_function64.so.1")
    kovra.length([0, 0, 0], [3, 4, 0])           # 5.0
    kovra.utf8_to_ansi("名字")                   # GBK bytes; the array is released with free
"""

import ctypes
import ctypes.util
import os
import sys

c_float_p = ctypes.POINTER(ctypes.c_float)
c_int32_p = ctypes.POINTER(ctypes.c_int32)


# ---- host records (64-bit layouts of include/kovra/records.h) ----------------------------

class ID(ctypes.Structure):
    """Datablock header, 120 bytes: next, prev, name (two type letters, then the name)."""
    _fields_ = [
        ("next", ctypes.c_void_p),
        ("prev", ctypes.c_void_p),
        ("_pad0", ctypes.c_char * 16),
        ("name", ctypes.c_char * 66),
        ("_pad1", ctypes.c_char * 14),
        ("properties", ctypes.c_void_p),
    ]


class MVert(ctypes.Structure):
    """One vertex, stride 20: position, packed normal, flags."""
    _fields_ = [
        ("co", ctypes.c_float * 3),
        ("no", ctypes.c_int16 * 3),
        ("flag", ctypes.c_uint8),
        ("bweight", ctypes.c_char),
    ]


class MLoop(ctypes.Structure):
    """One face corner, stride 8: its vertex and edge."""
    _fields_ = [("v", ctypes.c_uint32), ("e", ctypes.c_uint32)]


class MPoly(ctypes.Structure):
    """One face, stride 12: its corners are mloop[loopstart] .. mloop[loopstart + totloop - 1]."""
    _fields_ = [
        ("loopstart", ctypes.c_int32),
        ("totloop", ctypes.c_int32),
        ("mat_nr", ctypes.c_int16),
        ("_pad0", ctypes.c_char * 2),
    ]


class Mesh(ctypes.Structure):
    """The mesh datablock up to its element counts."""
    _fields_ = [
        ("id", ID),
        ("_pad0", ctypes.c_char * 24),
        ("key", ctypes.c_void_p),
        ("_pad1", ctypes.c_char * 8),
        ("mselect", ctypes.c_void_p),
        ("mpoly", ctypes.POINTER(MPoly)),
        ("_pad2", ctypes.c_char * 8),
        ("mloop", ctypes.POINTER(MLoop)),
        ("_pad3", ctypes.c_char * 40),
        ("mvert", ctypes.POINTER(MVert)),
        ("medge", ctypes.c_void_p),
        ("_pad4", ctypes.c_char * 1072),
        ("totvert", ctypes.c_int32),
        ("totedge", ctypes.c_int32),
        ("_pad5", ctypes.c_char * 4),
        ("totselect", ctypes.c_int32),
        ("totpoly", ctypes.c_int32),
        ("totloop", ctypes.c_int32),
    ]


OB_MESH = 1


class Object(ctypes.Structure):
    """The object datablock up to its world matrix (data is the Mesh of a mesh object)."""
    _fields_ = [
        ("id", ID),
        ("_pad0", ctypes.c_char * 16),
        ("type", ctypes.c_int16),
        ("_pad1", ctypes.c_char * 78),
        ("parent", ctypes.c_void_p),
        ("_pad2", ctypes.c_char * 72),
        ("data", ctypes.c_void_p),
        ("_pad3", ctypes.c_char * 160),
        ("loc", ctypes.c_float * 3),
        ("_pad4", ctypes.c_char * 24),
        ("size", ctypes.c_float * 3),
        ("_pad5", ctypes.c_char * 24),
        ("rot", ctypes.c_float * 3),
        ("_pad6", ctypes.c_char * 76),
        ("obmat", (ctypes.c_float * 4) * 4),
    ]


# The same offsets the library's headers fix.
for record, field, offset in [(ID, "name", 32), (ID, "properties", 112), (Mesh, "key", 144),
                              (Mesh, "mpoly", 168), (Mesh, "mloop", 184), (Mesh, "mvert", 232),
                              (Mesh, "totvert", 1320), (Mesh, "totpoly", 1336), (Object, "type", 136),
                              (Object, "data", 296), (Object, "obmat", 624)]:
    assert getattr(record, field).offset == offset, (record.__name__, field)
assert ctypes.sizeof(ID) == 120 and ctypes.sizeof(MVert) == 20
assert ctypes.sizeof(MLoop) == 8 and ctypes.sizeof(MPoly) == 12


# ---- the library -------------------------------------------------------------------------

def default_library_name():
    return "KOVRA_function64.dll" if sys.platform == "win32" else "libKOVRA_function64.so.1"


def _c_runtime():
    """The C runtime whose free releases the library's c__ results: msvcrt.dll beside the
    MinGW-built DLL on Windows, the C library elsewhere."""
    if sys.platform == "win32":
        return ctypes.CDLL("msvcrt")
    return ctypes.CDLL(ctypes.util.find_library("c"))


def _floats(values, count=None):
    values = list(values)
    if count is not None and len(values) != count:
        raise ValueError(f"expected {count} numbers, got {len(values)}")
    return (ctypes.c_float * len(values))(*values)


class Kovra:
    """The loaded library with typed wrappers of some of its plain exports."""

    # name: (result type, argument types)
    SIGNATURES = {
        "length": (ctypes.c_float, [c_float_p, c_float_p]),
        "fΔΔ求两点UV长": (ctypes.c_float, [c_float_p, c_float_p]),
        "f3Γf3_f3": (None, [c_float_p, c_float_p, c_float_p]),
        "i3cmp": (ctypes.c_int32, [c_int32_p, c_int32_p]),
        "fn十fn_fn": (None, [ctypes.c_int32, c_float_p, c_float_p, c_float_p]),
        "fnφ": (None, [ctypes.c_int32, c_float_p, c_float_p, ctypes.c_float, c_float_p]),
        "normalize_q": (ctypes.c_float, [c_float_p]),
        "ΔΔ变f4_f33": (None, [c_float_p, c_float_p]),
        "ΔΔ反转f44一为f44二": (ctypes.c_int32, [c_float_p, c_float_p]),
        # c__ results are char arrays the caller releases with the C runtime's free: declared
        # as c_void_p so that ctypes keeps the pointer instead of copying it into bytes.
        "c__UTF8_unicode": (ctypes.c_void_p, [ctypes.c_char_p]),
        "c__WCHAR_Utf8": (ctypes.c_void_p, [ctypes.c_wchar_p]),
        "iΔ返回网点数LIB": (ctypes.c_int32, [ctypes.POINTER(Object)]),
        "Δ求面法线LIB": (None, [ctypes.POINTER(Mesh), ctypes.POINTER(MVert), ctypes.POINTER(MPoly), c_float_p]),
        "ΔΔΔ收集面位法": (None, [ctypes.POINTER(Object), ctypes.c_bool, ctypes.c_bool, ctypes.c_int32,
                              c_float_p, c_float_p]),
    }

    def __init__(self, path=None):
        path = path or os.environ.get("KOVRA_LIBRARY") or default_library_name()
        self.library = ctypes.CDLL(path)
        self.exports = {}
        for name, (result, arguments) in self.SIGNATURES.items():
            function = getattr(self.library, name)  # the exact UTF-8 export name
            function.restype = result
            function.argtypes = arguments
            self.exports[name] = function
        self._free = _c_runtime().free
        self._free.restype = None
        self._free.argtypes = [ctypes.c_void_p]

    # ---- math on float arrays ----

    def length(self, a, b):
        """Distance between two 3D points."""
        return self.exports["length"](_floats(a, 3), _floats(b, 3))

    def distance_2d(self, a, b):
        return self.exports["fΔΔ求两点UV长"](_floats(a, 2), _floats(b, 2))

    def cross(self, a, b):
        out = (ctypes.c_float * 3)()
        self.exports["f3Γf3_f3"](_floats(a, 3), _floats(b, 3), out)
        return list(out)

    def same_ints(self, a, b):
        """True when the two triples of ints are equal."""
        ints = lambda values: (ctypes.c_int32 * 3)(*values)
        return self.exports["i3cmp"](ints(a), ints(b)) == 0

    def add(self, a, b):
        if len(a) != len(b):
            raise ValueError("arrays of different lengths")
        out = (ctypes.c_float * len(a))()
        self.exports["fn十fn_fn"](len(a), _floats(a), _floats(b), out)
        return list(out)

    def lerp(self, a, b, t):
        """a + (b - a) * t element by element; t = 0 and t = 1 copy a and b exactly."""
        if len(a) != len(b):
            raise ValueError("arrays of different lengths")
        out = (ctypes.c_float * len(a))()
        self.exports["fnφ"](len(a), _floats(a), _floats(b), t, out)
        return list(out)

    def normalize_quaternion(self, q):
        """(unit quaternion, length before); the zero quaternion gives ((0, 1, 0, 0), 0)."""
        values = _floats(q, 4)
        length = self.exports["normalize_q"](values)
        return list(values), length

    def quaternion_to_matrix(self, q):
        """3x3 rotation matrix, row by row, of a quaternion (w, x, y, z)."""
        out = (ctypes.c_float * 9)()
        self.exports["ΔΔ变f4_f33"](_floats(q, 4), out)
        return [list(out[row * 3:row * 3 + 3]) for row in range(3)]

    def invert(self, matrix):
        """Inverse of a 4x4 matrix given row by row, or None when it is singular."""
        flat = [value for row in matrix for value in row]
        out = (ctypes.c_float * 16)()
        if self.exports["ΔΔ反转f44一为f44二"](_floats(flat, 16), out) == 0:
            return None
        return [list(out[row * 4:row * 4 + 4]) for row in range(4)]

    # ---- text ----

    def _take(self, pointer):
        """The bytes of a c__ result, which is then released; None for a null result."""
        if not pointer:
            return None
        try:
            return ctypes.string_at(pointer)
        finally:
            self._free(pointer)

    def utf8_to_ansi(self, text):
        """Text in the ANSI code page (GBK, code page 936), as bytes."""
        return self._take(self.exports["c__UTF8_unicode"](text.encode("utf-8")))

    def wide_to_utf8(self, text):
        """UTF-8 bytes of text, or None when it holds a lone surrogate."""
        return self._take(self.exports["c__WCHAR_Utf8"](text))

    # ---- meshes (host records) ----

    def vertex_count(self, obj):
        return self.exports["iΔ返回网点数LIB"](ctypes.byref(obj))

    def face_normal(self, mesh, face_index):
        """Unit normal of one face of a Mesh record."""
        out = (ctypes.c_float * 3)()
        face = ctypes.pointer(mesh.mpoly[face_index])
        self.exports["Δ求面法线LIB"](ctypes.byref(mesh), mesh.mvert, face, out)
        return list(out)

    def face_centres_and_normals(self, obj, world=False):
        """Centre and normal of every face of a mesh object, in mesh space unless world."""
        mesh = ctypes.cast(obj.data, ctypes.POINTER(Mesh)).contents
        count = mesh.totpoly
        centres = (ctypes.c_float * (3 * count))()
        normals = (ctypes.c_float * (3 * count))()
        self.exports["ΔΔΔ收集面位法"](ctypes.byref(obj), False, world, -1, centres, normals)
        split = lambda flat: [list(flat[i * 3:i * 3 + 3]) for i in range(count)]
        return split(centres), split(normals)


def load(path=None):
    return Kovra(path)


class MeshObject:
    """A mesh object built in Python memory from positions and faces (lists of vertex
    indices), kept alive together with its arrays."""

    def __init__(self, positions, faces, name="Mesh"):
        corners = [v for face in faces for v in face]
        self.verts = (MVert * len(positions))()
        for vertex, position in zip(self.verts, positions):
            vertex.co[:] = position
        self.loops = (MLoop * max(len(corners), 1))()
        for loop, v in zip(self.loops, corners):
            loop.v = v
        self.polys = (MPoly * max(len(faces), 1))()
        start = 0
        for poly, face in zip(self.polys, faces):
            poly.loopstart, poly.totloop = start, len(face)
            start += len(face)
        self.mesh = Mesh()
        self.mesh.id.name = b"ME" + name.encode("utf-8")
        self.mesh.mvert = self.verts
        self.mesh.mloop = self.loops
        self.mesh.mpoly = self.polys
        self.mesh.totvert = len(positions)
        self.mesh.totloop = len(corners)
        self.mesh.totpoly = len(faces)
        self.object = Object()
        self.object.id.name = b"OB" + name.encode("utf-8")
        self.object.type = OB_MESH
        self.object.data = ctypes.addressof(self.mesh)
        self.object.size[:] = (1.0, 1.0, 1.0)
        for i in range(4):
            self.object.obmat[i][i] = 1.0

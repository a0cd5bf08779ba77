"""pytest suite of the ctypes example, run against the built library (KOVRA_LIBRARY names it;
CTest of the dev preset sets it)."""

import ctypes
import ctypes.util
import math
import sys

import pytest

import kovra_ctypes


@pytest.fixture(scope="module")
def kovra():
    return kovra_ctypes.load()


@pytest.fixture()
def quad_and_triangle():
    # A unit square in the XY plane, corners counter-clockwise, and a triangle beside it.
    return kovra_ctypes.MeshObject(
        [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0)],
        [[0, 1, 2, 3], [1, 4, 2]])


class TestMath:
    def test_distances(self, kovra):
        assert kovra.length([0, 0, 0], [3, 4, 0]) == 5.0
        assert kovra.length([1, 2, 3], [1, 2, 3]) == 0.0
        assert kovra.distance_2d([1, 1], [4, 5]) == 5.0

    def test_cross_product_follows_the_right_hand(self, kovra):
        assert kovra.cross([1, 0, 0], [0, 1, 0]) == [0, 0, 1]
        assert kovra.cross([0, 1, 0], [1, 0, 0]) == [0, 0, -1]
        assert kovra.cross([2, 2, 2], [1, 1, 1]) == [0, 0, 0]

    def test_int_triples(self, kovra):
        assert kovra.same_ints([1, -2, 3], [1, -2, 3])
        assert not kovra.same_ints([1, -2, 3], [1, -2, 4])

    @pytest.mark.parametrize("t, expected", [(0.0, [1, 10, -4]), (1.0, [3, 20, 4]), (0.5, [2, 15, 0]),
                                             (2.0, [5, 30, 12])])
    def test_lerp(self, kovra, t, expected):
        assert kovra.lerp([1, 10, -4], [3, 20, 4], t) == expected

    def test_lerp_ends_copy_exactly_whatever_the_other_array_holds(self, kovra):
        nan = float("nan")
        assert kovra.lerp([1.5, -0.0], [nan, nan], 0.0)[0] == 1.5
        assert math.copysign(1.0, kovra.lerp([1.5, -0.0], [nan, nan], 0.0)[1]) == -1.0
        assert kovra.lerp([nan, nan], [7.25, 8.0], 1.0) == [7.25, 8.0]

    def test_add_arrays_of_any_length(self, kovra):
        assert kovra.add([], []) == []
        assert kovra.add(list(range(100)), [0.5] * 100) == [i + 0.5 for i in range(100)]

    def test_quaternions(self, kovra):
        unit, length = kovra.normalize_quaternion([0, 3, 0, 4])
        assert length == 5.0 and unit == pytest.approx([0, 0.6, 0, 0.8])
        assert kovra.normalize_quaternion([0, 0, 0, 0]) == ([0, 1, 0, 0], 0.0)
        assert kovra.quaternion_to_matrix([1, 0, 0, 0]) == [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
        half = math.sqrt(0.5)  # 90 degrees about z: x goes to y
        rows = kovra.quaternion_to_matrix([half, 0, 0, half])
        assert rows[0] == pytest.approx([0, 1, 0], abs=1e-6)

    def test_matrix_inverse(self, kovra):
        scale_and_move = [[2, 0, 0, 0], [0, 4, 0, 0], [0, 0, 0.5, 0], [1, 2, 3, 1]]
        assert kovra.invert(scale_and_move) == [[0.5, 0, 0, 0], [0, 0.25, 0, 0], [0, 0, 2, 0],
                                                [-0.5, -0.5, -6, 1]]
        assert kovra.invert([[0] * 4] * 4) is None
        assert kovra.invert([[1, 2, 3, 0], [2, 4, 6, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) is None


class TestText:
    def test_utf8_to_the_ansi_code_page(self, kovra):
        assert kovra.utf8_to_ansi("ip属性") == "ip属性".encode("gbk")
        assert kovra.utf8_to_ansi("") == b""

    def test_wide_to_utf8(self, kovra):
        assert kovra.wide_to_utf8("kbΔ返回") == "kbΔ返回".encode("utf-8")
        assert kovra.wide_to_utf8("") == b""
        assert kovra.wide_to_utf8(None) is None

    @pytest.mark.skipif(sys.platform == "win32", reason="a lone surrogate is a UTF-32 unit on Linux")
    def test_lone_surrogate_has_no_utf8_form(self, kovra):
        assert kovra.wide_to_utf8("a\ud800b") is None

    @pytest.mark.skipif(not sys.platform.startswith("linux"), reason="glibc's mallinfo2")
    def test_free_releases_the_results(self, kovra):
        class MallInfo2(ctypes.Structure):
            _fields_ = [(name, ctypes.c_size_t) for name in
                        ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                         "uordblks", "fordblks", "keepcost")]
        libc = ctypes.CDLL(ctypes.util.find_library("c"))
        libc.mallinfo2.restype = MallInfo2
        for _ in range(100):
            kovra.utf8_to_ansi("warm-up")
        before = libc.mallinfo2().uordblks
        for _ in range(100000):
            kovra.utf8_to_ansi("名字")
        assert libc.mallinfo2().uordblks <= before + 65536


class TestMesh:
    def test_vertex_count(self, kovra, quad_and_triangle):
        assert kovra.vertex_count(quad_and_triangle.object) == 5

    def test_face_normal(self, kovra, quad_and_triangle):
        assert kovra.face_normal(quad_and_triangle.mesh, 0) == [0, 0, 1]
        assert kovra.face_normal(quad_and_triangle.mesh, 1) == [0, 0, 1]

    def test_face_with_a_corner_outside_the_mesh_gets_the_default_normal(self, kovra, quad_and_triangle):
        quad_and_triangle.loops[4].v = 99  # the triangle's first corner
        assert kovra.face_normal(quad_and_triangle.mesh, 1) == [0, 0, 1]
        quad_and_triangle.verts[2].co[:] = (1, 1, 1)  # tilts the triangle: its normal leaves z
        quad_and_triangle.loops[4].v = 1
        assert kovra.face_normal(quad_and_triangle.mesh, 1) != pytest.approx([0, 0, 1])

    def test_face_centres_and_normals(self, kovra, quad_and_triangle):
        centres, normals = kovra.face_centres_and_normals(quad_and_triangle.object)
        assert centres[0] == [0.5, 0.5, 0]
        assert centres[1] == pytest.approx([4 / 3, 1 / 3, 0])
        assert normals == [[0, 0, 1], [0, 0, 1]]

    def test_world_centres_follow_the_object_matrix(self, kovra, quad_and_triangle):
        quad_and_triangle.object.obmat[3][:] = (10, 20, 30, 1)  # row 3: translation
        centres, normals = kovra.face_centres_and_normals(quad_and_triangle.object, world=True)
        assert centres[0] == pytest.approx([10.5, 20.5, 30])
        assert normals[0] == [0, 0, 1]

/*
 * Checks the matrix routines against expected values written out by hand. Each row of one table
 * pairs a deferred computation with its expected matrix, and a single parameterised test compares
 * them element by element within a small tolerance. A separate test checks the sign of one element
 * too small for that tolerance to judge.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "graphics/d3dx_matrix.h"

namespace {

using Rows = float[4][4];

std::string show(const D3DMATRIX& m) {
    std::ostringstream out;
    for (const auto& row : m.m) out << "\n  " << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3];
    return out.str();
}

::testing::AssertionResult near(const D3DXMATRIX& actual, const D3DMATRIX& expected) {
    // The tolerance is absolute and applies to each element; the first one beyond it fails the
    // case and prints both matrices whole.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(actual.m[r][c] - expected.m[r][c]) > 1e-6f)
                return ::testing::AssertionFailure()
                       << "got" << show(actual) << "\nexpected" << show(expected);
    return ::testing::AssertionSuccess();
}

D3DMATRIX rows(const Rows& values) {
    D3DMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = values[r][c];
    return m;
}

// The routines write through an out pointer; returning the result by value lets the table compose
// calls with the * operator.
D3DXMATRIX made(const std::function<void(D3DXMATRIX*)>& routine) {
    D3DXMATRIX m;
    routine(&m);
    return m;
}

// The computation is stored as a function, so the routine runs inside its test and not while the
// table is being initialised.
struct MatrixCase {
    const char* name;
    std::function<D3DXMATRIX()> compute;
    D3DMATRIX expected;
};

// The sine carries the angle's sign, so both rotation directions use the same layout: {c, s} above
// {-s, c}.
constexpr float c30 = 0.866025388f, s30 = -0.5f;                 // cos, sin of -pi/6
constexpr float c75 = 0.258819073f, s75 = 0.965925813f;          // of 75 degrees
constexpr float sPi = -8.7422777e-08f;                           // sinf of the float nearest pi

D3DXMATRIX rotationZ(float angle) { return made([=](D3DXMATRIX* m) { D3DXMatrixRotationZ(m, angle); }); }
D3DXMATRIX translation(float x, float y, float z) {
    return made([=](D3DXMATRIX* m) { D3DXMatrixTranslation(m, x, y, z); });
}

// Vectors are rows multiplied from the left, so translation sits in the fourth row and the left
// factor applies first. Rotating then translating keeps the offset (4, 0); the reverse turns it to
// about (3.46, -2). Off centre, x from 0 to 4 gives scale 2/4 and offset -(0 + 4)/4 = -1.
const MatrixCase matrixCases[] = {
    {"identity", [] { return made([](D3DXMATRIX* m) { D3DXMatrixIdentity(m); }); },
     rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
    {"rotation Z by -30 degrees", [] { return rotationZ(-0.5235988f); },
     rows({{c30, s30, 0, 0}, {-s30, c30, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
    {"rotation Z by 75 degrees", [] { return rotationZ(1.3089969f); },
     rows({{c75, s75, 0, 0}, {-s75, c75, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}})},
    {"rotation Y by the float nearest pi",
     [] { return made([](D3DXMATRIX* m) { D3DXMatrixRotationY(m, 3.1415927f); }); },
     rows({{-1, 0, -sPi, 0}, {0, 1, 0, 0}, {sPi, 0, -1, 0}, {0, 0, 0, 1}})},
    {"translation", [] { return translation(4, -2, 0.5f); },
     rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, -2, 0.5f, 1}})},
    {"rotation then translation", [] { return rotationZ(-0.5235988f) * translation(4, 0, 0); },
     rows({{c30, s30, 0, 0}, {-s30, c30, 0, 0}, {0, 0, 1, 0}, {4, 0, 0, 1}})},
    {"translation then rotation", [] { return translation(4, 0, 0) * rotationZ(-0.5235988f); },
     rows({{c30, s30, 0, 0}, {-s30, c30, 0, 0}, {0, 0, 1, 0}, {4 * c30, 4 * s30, 0, 1}})},
    {"multiply into its own operand",
     [] {
         D3DXMATRIX m = rotationZ(-0.5235988f);
         const D3DXMATRIX t = translation(4, 0, 0);
         // The output is also the left operand: writing elements straight into it would corrupt
         // values that later sums still read.
         D3DXMatrixMultiply(&m, &m, &t);
         return m;
     },
     rows({{c30, s30, 0, 0}, {-s30, c30, 0, 0}, {0, 0, 1, 0}, {4, 0, 0, 1}})},
    {"orthographic view of 800 x 600",
     [] { return made([](D3DXMATRIX* m) { D3DXMatrixOrthoOffCenterLH(m, -10, 10, -7.5f, 7.5f, 0, 10); }); },
     rows({{0.1f, 0, 0, 0}, {0, 2 / 15.0f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}})},
    {"orthographic view off centre",
     [] { return made([](D3DXMATRIX* m) { D3DXMatrixOrthoOffCenterLH(m, 0, 4, 1, 3, 1, 5); }); },
     rows({{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.25f, 0}, {-1, -2, -0.25f, 1}})},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const MatrixCase& matrix, std::ostream* out) { *out << matrix.name; }

class MatrixRoutine : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixRoutine, GivesTheDirect3DMatrix) {
    EXPECT_TRUE(near(GetParam().compute(), GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(D3DX, MatrixRoutine, ::testing::ValuesIn(matrixCases),
                         [](const auto& param) {
                             // GoogleTest allows only letters, digits and underscores here, and
                             // names must stay unique after the replacement: "rotation Z by -30
                             // degrees" becomes "rotation_Z_by__30_degrees".
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The sign of a value this small is beyond any tolerance, and it decides
// whether the green ellipse is in front of the near plane or clipped away.
TEST(D3DX, MirrorByTheFloatNearestPiCarriesPositiveXToPositiveZ) {
    D3DXMATRIX mirror;
    D3DXMatrixRotationY(&mirror, 3.1415927f);
    const float x = 2.0f;
    // With y and z zero, only this product contributes to the result: about 2 * 8.7e-8 = 1.7e-7.
    const float z = x * mirror._13;  // (x, 0, 0, 1) * M
    EXPECT_GT(z, 0.0f);
    EXPECT_FLOAT_EQ(x * mirror._11, -2.0f);
}

}  // namespace

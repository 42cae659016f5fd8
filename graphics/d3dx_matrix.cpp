#include "graphics/d3dx_matrix.h"

#include <cmath>

namespace {

void setRows(D3DXMATRIX* out, const float (&rows)[4][4]) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) out->m[row][col] = rows[row][col];
}

}  // namespace

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& right) const {
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, this, &right);
    return product;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
    setRows(pOut, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
    // Into a temporary first: callers may pass pOut as one of the operands.
    float product[4][4];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            product[row][col] = pM1->m[row][0] * pM2->m[0][col] + pM1->m[row][1] * pM2->m[1][col] +
                                pM1->m[row][2] * pM2->m[2][col] + pM1->m[row][3] * pM2->m[3][col];
    setRows(pOut, product);
    return pOut;
}

// Sine and cosine in single precision, as D3DX computes them: the mirror of
// the green ellipse depends on sinf(3.1415927f) being a tiny negative number.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle) {
    const float c = std::cos(Angle), s = std::sin(Angle);
    setRows(pOut, {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}});  // (1,0,0) -> (c,0,-s)
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
    const float c = std::cos(Angle), s = std::sin(Angle);
    setRows(pOut, {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});  // (1,0,0) -> (c,s,0)
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
    setRows(pOut, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}});  // offset in row 4
    return pOut;
}

// Carries the box (l, b, zn)..(r, t, zf) onto x, y in -1..1 and z in 0..1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t,
                                       FLOAT zn, FLOAT zf) {
    setRows(pOut, {{2 / (r - l), 0, 0, 0},
                   {0, 2 / (t - b), 0, 0},
                   {0, 0, 1 / (zf - zn), 0},
                   {(l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1}});
    return pOut;
}

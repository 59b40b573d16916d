#pragma once

// Packed point lists of shape records, read in one place for every encoding.
//
//     WithPointReader(Data, Count, Encoding, [&](auto Points) {
//         for (int32_t i = 0; i < Count; ++i)
//             Use(Points.Next());
//     });
//
// A list holds Count points in its encoding (EncodedPointCount gives the Count its bytes can
// hold); a reader yields them in order, absolute, and must not be asked for more. The values are
// little-endian words at any alignment, so they are read bytewise, never through a cast; the
// compiler turns each such load into one move. Steps are added modulo 2^32, so damaged steps
// give wrong points, never undefined behaviour.

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>

enum TKPointEncoding : uint8_t {
    peAbsolute = 0,  // n absolute points, 8 n bytes
    peWordSteps = 1, // first point, then n - 1 steps of two signed 16-bit words
    peByteSteps = 2, // n <= 2: absolute; else first point, n - 2 steps of two signed bytes
                     // times 10, then the last point absolute
};

inline uint32_t LoadPackedWord32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t LoadPackedInt32(const uint8_t* p)
{
    return static_cast<int32_t>(LoadPackedWord32(p));
}
inline int16_t LoadPackedInt16(const uint8_t* p)
{
    return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8));
}
inline void StorePackedInt32(uint8_t* p, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline TKMapPoint LoadPackedPoint(const uint8_t* p)
{
    return {LoadPackedInt32(p), LoadPackedInt32(p + 4)};
}
inline void StorePackedPoint(uint8_t* p, const TKMapPoint& v)
{
    StorePackedInt32(p, v.x);
    StorePackedInt32(p + 4, v.y);
}
inline TKMapRect LoadPackedRect(const uint8_t* p)
{
    return {LoadPackedInt32(p), LoadPackedInt32(p + 4), LoadPackedInt32(p + 8),
            LoadPackedInt32(p + 12)};
}
inline void StorePackedRect(uint8_t* p, const TKMapRect& r)
{
    StorePackedInt32(p, r.Left);
    StorePackedInt32(p + 4, r.Top);
    StorePackedInt32(p + 8, r.Right);
    StorePackedInt32(p + 12, r.Bottom);
}
inline MapUnit AddWrapped(MapUnit a, int32_t b)
{
    return static_cast<MapUnit>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

class TKAbsolutePointReader {
public:
    TKAbsolutePointReader(const uint8_t* Points, int32_t) : P(Points) {}
    TKMapPoint Next()
    {
        const TKMapPoint r = LoadPackedPoint(P);
        P += 8;
        return r;
    }

private:
    const uint8_t* P;
};

class TKWordStepPointReader {
public:
    TKWordStepPointReader(const uint8_t* Points, int32_t) : P(Points) {}
    TKMapPoint Next()
    {
        if (First) {
            First = false;
            Cur = LoadPackedPoint(P);
            P += 8;
        } else {
            Cur = {AddWrapped(Cur.x, LoadPackedInt16(P)),
                   AddWrapped(Cur.y, LoadPackedInt16(P + 2))};
            P += 4;
        }
        return Cur;
    }

private:
    const uint8_t* P;
    TKMapPoint Cur;
    bool First = true;
};

class TKByteStepPointReader {
public:
    TKByteStepPointReader(const uint8_t* Points, int32_t Count)
        : Base(Points), P(Points + 8), Left(Count)
    {
    }
    TKMapPoint Next()
    {
        if (I == 0)
            Cur = LoadPackedPoint(Base);
        else if (I == Left - 1)
            Cur = LoadPackedPoint(Base + 2 * int64_t(Left) + 4); // the last point, absolute
        else {
            Cur = {AddWrapped(Cur.x, 10 * int8_t(P[0])), AddWrapped(Cur.y, 10 * int8_t(P[1]))};
            P += 2;
        }
        ++I;
        return Cur;
    }

private:
    const uint8_t* Base;
    const uint8_t* P;
    int32_t Left;
    int32_t I = 0;
    TKMapPoint Cur;
};

// Runs Body with the reader of the encoding; unknown encodings read as absolute points, as the
// point count of their bytes does.
template <class F>
decltype(auto) WithPointReader(const void* Points, int32_t Count, TKPointEncoding Encoding,
                               F&& Body)
{
    const auto* p = static_cast<const uint8_t*>(Points);
    switch (Encoding) {
    case peWordSteps:
        return Body(TKWordStepPointReader(p, Count));
    case peByteSteps:
        return Body(TKByteStepPointReader(p, Count));
    default:
        return Body(TKAbsolutePointReader(p, Count));
    }
}

/*
 * Holds the geometry and data side of the scene graph: world matrices, camera matrices, sky
 * colours by elevation, named materials and the sample grid of a height field. World matrices are
 * worked out afresh on each call by walking up the parents, so a changed Position or Scale takes
 * effect at the next call. The two camera modes keep separate state: with a target, orbiting
 * rewrites Position, and without one, two angles give the view direction.
 */
#include "platform/glscene/GLScene.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

TGLBaseSceneObject::~TGLBaseSceneObject() = default;

// Translation comes before scale, so an object's own scale leaves its own position alone while the
// parent's scale stretches it. A child at x = 3 under a parent at x = 10 with scale 2 lands at 10
// + 2 * 3 = 16.
QMatrix4x4 TGLBaseSceneObject::AbsoluteMatrix() const
{
    QMatrix4x4 m;
    if (FParent)
        m = FParent->AbsoluteMatrix();
    m.translate(Position);
    m.scale(Scale);
    return m;
}

QVector3D TGLBaseSceneObject::AbsolutePosition() const
{
    return AbsoluteMatrix().map(QVector3D(0, 0, 0));
}

// Camera.

void TGLCamera::MoveAroundTarget(float PitchDelta, float TurnDelta)
{
    if (!TargetObject) {
        Pitch(PitchDelta);
        Turn(TurnDelta);
        return;
    }
    // The offset from the target in the parent's coordinates (the target is the parent here,
    // or a sibling; either way the offset is turned in place).
    const QVector3D target =
        GetParent() == TargetObject ? QVector3D(0, 0, 0) : TargetObject->Position;
    QVector3D c = Position - target;
    const float r = c.length();
    // A camera sitting on its target has no direction to turn, and the division by r below would
    // fail.
    if (r <= 0)
        return;
    // Rounding can push the quotient just past 1, where asin gives NaN, hence the inner clamp.
    float elevation = qRadiansToDegrees(std::asin(std::clamp(c.y() / r, -1.0f, 1.0f)));
    float azimuth = qRadiansToDegrees(std::atan2(c.x(), c.z()));
    // Stopping at 89 degrees keeps a horizontal part in the offset. At 90 the azimuth could not be
    // recovered by atan2 on the next call, and the view direction would be parallel to the up
    // vector.
    elevation = std::clamp(elevation + PitchDelta, -89.0f, 89.0f);
    azimuth += TurnDelta;
    const float e = qDegreesToRadians(elevation), a = qDegreesToRadians(azimuth);
    c = QVector3D(r * std::cos(e) * std::sin(a), r * std::sin(e), r * std::cos(e) * std::cos(a));
    Position = target + c;
}

void TGLCamera::Pitch(float Degrees)
{
    FPitchAngle = std::clamp(FPitchAngle + Degrees, -89.0f, 89.0f);
}

void TGLCamera::Turn(float Degrees)
{
    FTurnAngle += Degrees;
}

QMatrix4x4 TGLCamera::ViewMatrix() const
{
    QMatrix4x4 v;
    const QVector3D eye = AbsolutePosition();
    if (TargetObject) {
        QVector3D centre = TargetObject->AbsolutePosition();
        // lookAt needs two distinct points, so a camera at its target looks along -Z instead.
        if ((centre - eye).lengthSquared() <= 0)
            centre = eye + QVector3D(0, 0, -1);
        v.lookAt(eye, centre, QVector3D(0, 1, 0));
        return v;
    }
    const float p = qDegreesToRadians(FPitchAngle), t = qDegreesToRadians(FTurnAngle);
    // With both angles 0 this is -Z; a turn of 90 gives -X, and a positive pitch looks up.
    const QVector3D dir(-std::sin(t) * std::cos(p), std::sin(p), -std::cos(t) * std::cos(p));
    v.lookAt(eye, eye + dir, QVector3D(0, 1, 0));
    return v;
}

QMatrix4x4 TGLCamera::ProjectionMatrix(int32_t Width, int32_t Height) const
{
    QMatrix4x4 p;
    const float aspect = Height > 0 ? float(Width) / float(Height) : 1.0f;
    // A focal length of 50 gives 2 * atan(1.155), about 98 degrees. The floor of 1 keeps the angle
    // near 178, below the 180 at which a perspective breaks down.
    const float fovY = 2.0f * qRadiansToDegrees(std::atan(57.735f / std::max(FocalLength, 1.0f)));
    p.perspective(fovY, aspect, std::max(DepthOfView / 5000.0f, 0.01f),
                  std::max(DepthOfView, 1.0f));
    return p;
}

// Sky dome.

TGLColor TGLSkyDome::ColorAt(float Elevation) const
{
    if (Bands.empty())
        return {};
    const TGLSkyDomeBand* lowest = &Bands.front();
    const TGLSkyDomeBand* highest = &Bands.front();
    const TGLSkyDomeBand* hit = nullptr;
    for (const TGLSkyDomeBand& b : Bands) {
        if (b.StartAngle < lowest->StartAngle)
            lowest = &b;
        if (b.StopAngle > highest->StopAngle)
            highest = &b;
        // The search goes on after a hit, so at an edge shared by two bands the later one in the
        // list wins.
        if (Elevation >= b.StartAngle && Elevation <= b.StopAngle)
            hit = &b;
    }
    if (!hit)
        return Elevation < lowest->StartAngle ? lowest->StartColor : highest->StopColor;
    const float span = hit->StopAngle - hit->StartAngle;
    // A band of no height would divide by zero; it gives its start colour.
    const float f = span > 0 ? (Elevation - hit->StartAngle) / span : 0.0f;
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    return {mix(hit->StartColor.R, hit->StopColor.R), mix(hit->StartColor.G, hit->StopColor.G),
            mix(hit->StartColor.B, hit->StopColor.B), mix(hit->StartColor.A, hit->StopColor.A)};
}

// Materials.

TGLLibMaterial* TGLMaterialLibrary::Add(const std::string& Name)
{
    if (TGLLibMaterial* m = LibMaterialByName(Name))
        return m;
    // Each material has its own allocation, so pointers handed out stay valid when the vector
    // grows.
    FMaterials.push_back(std::make_unique<TGLLibMaterial>());
    FMaterials.back()->Name = Name;
    return FMaterials.back().get();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& Name)
{
    for (auto& m : FMaterials)
        if (m->Name == Name)
            return m.get();
    return nullptr;
}

const TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& Name) const
{
    return const_cast<TGLMaterialLibrary*>(this)->LibMaterialByName(Name);
}

void TGLMaterialLibrary::SetTexture(const std::string& Name, const QImage& Image)
{
    TGLLibMaterial* m = Add(Name);
    m->Texture = Image;
    // The viewer compares this number with that of its cached texture. Assigning Texture directly
    // without raising it leaves the old picture on screen.
    ++m->TextureVersion;
}

// Height field.

int32_t TGLSamplingScale::Count() const
{
    // The negated tests also turn away NaN. With Min -1, Max 1 and Step 0.1 the count is 21, both
    // ends included.
    if (!(Step > 0) || !(Max >= Min))
        return 0;
    // A sample within a hundredth of a step of Max counts as reaching it.
    return int32_t(std::floor((Max - Min) / Step + 0.01f)) + 1;
}

float TGLSamplingScale::At(int32_t i) const
{
    // Rounding, or the tolerance in Count, may carry the last sample past Max, so it is held
    // there.
    return std::min(Min + float(i) * Step, Max);
}

QMatrix4x4 TGLHeightField::OrientedMatrix() const
{
    QMatrix4x4 m;
    if (GetParent())
        m = GetParent()->AbsoluteMatrix();
    m.translate(Position);
    // Own z up to world +Y, own y to world -Z; the scale stays along the own axes.
    m.rotate(-90.0f, 1, 0, 0);
    // Scale comes after the rotation, so its z stretches heights: with scale (1, 1, 2) the sample
    // (3, 4, 5) maps to (3, 10, -4) before the position is added.
    m.scale(Scale);
    return m;
}

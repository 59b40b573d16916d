#pragma once

// Blending two colours, shared by the drawing routines and the view colour schemes (which
// colour data-view rows in the item framework, below any drawing code).

#include "platform/core/Types.h"

// Per channel From + trunc((To - From) x Fraction), kept to its low 8 bits.
TColor BlendColors(TColor FromColor, TColor ToColor, double Fraction);

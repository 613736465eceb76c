#ifndef COLORCONVERSIONS_H
#define COLORCONVERSIONS_H

// Conversions between the RGB, HSV and HSL colour models. Every component,
// hue included, is a fraction from 0 to 1 (hue 0 red, 1/3 green, 2/3 blue).
// Each function replaces its three arguments with the converted components.
// The float family serves the colour widgets, the double one the colorize
// effect; both compute the same formulas.

void rgb_to_hsv_float(float& r, float& g, float& b);
void hsv_to_rgb_float(float& h, float& s, float& v);
void rgb_to_hsl_float(float& r, float& g, float& b);
void hsl_to_rgb_float(float& h, float& s, float& l);
void hsv_to_hsl(float& h, float& s, float& v);
void hsl_to_hsv(float& h, float& s, float& l);

void qrgb_to_hsv(double& r, double& g, double& b);
void qhsv_to_rgb(double& h, double& s, double& v);
void qrgb_to_hsl(double& r, double& g, double& b);
void qhsl_to_rgb(double& h, double& s, double& l);
void qhsv_to_hsl(double& h, double& s, double& v);
void qhsl_to_hsv(double& h, double& s, double& l);

// Whether a picker's value pointer drawn over the colour should be light.
bool shouldValPointerBeLightHSV(float h, float s, float v);
bool shouldValPointerBeLightRGB(float r, float g, float b);
bool shouldValPointerBeLightHSL(float h, float s, float l);

#endif // COLORCONVERSIONS_H

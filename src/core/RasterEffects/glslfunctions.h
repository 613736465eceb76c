#ifndef GLSLFUNCTIONS_H
#define GLSLFUNCTIONS_H

#include <QPointF>

// CPU twins of GLSL built-ins, in double precision, for the CPU passes of effects whose
// GPU passes are shaders, so that both compute the same formulas.

// 0 below e0, 1 above e1, Hermite between; reversed edges give 1 minus the ordered step.
double GLSL_smoothstep(double e0, double e1, double x);
QPointF GLSL_smoothstep(const QPointF& e0, const QPointF& e1, const QPointF& x);
QPointF GLSL_floor(const QPointF& p);
double GLSL_mix(double a, double b, double t);
double GLSL_fract(double x);
QPointF GLSL_fract(const QPointF& p);
double GLSL_mod(double a, double b);

#endif // GLSLFUNCTIONS_H

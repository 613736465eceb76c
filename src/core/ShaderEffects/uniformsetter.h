#ifndef UNIFORMSETTER_H
#define UNIFORMSETTER_H

#include <QList>

#include <functional>

class QOpenGLFunctions_3_3_Core;

// One glUniform call on the current program, made on the GUI thread with its value and
// run on the GPU thread.
using UniformSetter = std::function<void(QOpenGLFunctions_3_3_Core*)>;
using UniformSetters = QList<UniformSetter>;

// value rounded to the nearest integer, halves toward positive infinity
int gRoundHalfUp(double value);

#endif // UNIFORMSETTER_H

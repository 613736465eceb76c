#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec3 RGBColor;
uniform float currentValue;
uniform float handleWidth;
uniform bool lightHandle;

void main()
{
    float f = 0.5 * (1.0 + pos.x);
    if (abs(currentValue - f) < handleWidth) {
        fragColor = lightHandle ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    fragColor = vec4(f, RGBColor.y, RGBColor.z, 1.0);
}

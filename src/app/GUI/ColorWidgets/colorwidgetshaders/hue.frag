#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec3 HSVColor;
uniform float currentValue;
uniform float handleWidth;
uniform bool lightHandle;

vec3 hsv2rgb(vec3 hsv)
{
    vec3 p = abs(fract(hsv.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return hsv.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), hsv.y);
}

void main()
{
    float f = 0.5 * (1.0 + pos.x);
    if (abs(currentValue - f) < handleWidth) {
        fragColor = lightHandle ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    fragColor = vec4(hsv2rgb(vec3(f, HSVColor.y, HSVColor.z)), 1.0);
}

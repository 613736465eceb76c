#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec3 HSLColor;
uniform float currentValue;
uniform float handleWidth;
uniform bool lightHandle;

float hue2rgb(float f1, float f2, float hue)
{
    if (hue < 0.0)
        hue += 1.0;
    else if (hue > 1.0)
        hue -= 1.0;
    if (6.0 * hue < 1.0)
        return f1 + (f2 - f1) * 6.0 * hue;
    if (2.0 * hue < 1.0)
        return f2;
    if (3.0 * hue < 2.0)
        return f1 + (f2 - f1) * (2.0 / 3.0 - hue) * 6.0;
    return f1;
}

vec3 hsl2rgb(vec3 hsl)
{
    if (hsl.y == 0.0)
        return vec3(hsl.z);
    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.y * hsl.z;
    float f1 = 2.0 * hsl.z - f2;
    return vec3(hue2rgb(f1, f2, hsl.x + 1.0 / 3.0), hue2rgb(f1, f2, hsl.x),
                hue2rgb(f1, f2, hsl.x - 1.0 / 3.0));
}

void main()
{
    float f = 0.5 * (1.0 + pos.x);
    if (abs(currentValue - f) < handleWidth) {
        fragColor = lightHandle ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    fragColor = vec4(hsl2rgb(vec3(HSLColor.x, f, HSLColor.z)), 1.0);
}

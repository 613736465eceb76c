#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec3 RGBColor;
uniform vec2 meshSize;
uniform float currentValue;
uniform float handleWidth;
uniform bool lightHandle;

// grey 0.2 where the column and row indices add up even, else grey 0.4
vec3 checkerboard(float f, float g)
{
    float sum = floor(f / meshSize.x) + floor(g / meshSize.y);
    return vec3(mod(sum, 2.0) == 0.0 ? 0.2 : 0.4);
}

void main()
{
    float f = 0.5 * (1.0 + pos.x);
    if (abs(currentValue - f) < handleWidth) {
        fragColor = lightHandle ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float g = 0.5 * (1.0 + pos.y);
    fragColor = vec4(mix(checkerboard(f, g), RGBColor, f), 1.0);
}

#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec4 RGBAColor;
uniform vec2 meshSize;

// grey 0.2 where the column and row indices add up even, else grey 0.4
vec3 checkerboard(float f, float g)
{
    float sum = floor(f / meshSize.x) + floor(g / meshSize.y);
    return vec3(mod(sum, 2.0) == 0.0 ? 0.2 : 0.4);
}

void main()
{
    if (RGBAColor.a < 0.99999) {
        vec3 grey = checkerboard(0.5 * (1.0 + pos.x), 0.5 * (1.0 + pos.y));
        fragColor = vec4(mix(grey, RGBAColor.rgb, RGBAColor.a), 1.0);
    } else {
        fragColor = vec4(RGBAColor.rgb, 1.0);
    }
}

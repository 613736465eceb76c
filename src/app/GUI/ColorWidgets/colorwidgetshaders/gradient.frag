#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec4 RGBAColor1;
uniform vec4 RGBAColor2;
uniform vec2 meshSize;

// grey 0.2 where the column and row indices add up even, else grey 0.4
vec3 checkerboard(float f, float g)
{
    float sum = floor(f / meshSize.x) + floor(g / meshSize.y);
    return vec3(mod(sum, 2.0) == 0.0 ? 0.2 : 0.4);
}

void main()
{
    float f = 0.5 * (1.0 + pos.x);
    vec4 c = mix(RGBAColor1, RGBAColor2, f);
    if (c.a < 0.99999)
        fragColor = vec4(mix(checkerboard(f, 0.5 * (1.0 + pos.y)), c.rgb, c.a), 1.0);
    else
        fragColor = vec4(c.rgb, 1.0);
}

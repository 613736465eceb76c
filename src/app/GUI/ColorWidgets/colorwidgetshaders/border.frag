#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec2 borderSize;
uniform vec4 borderColor;

void main()
{
    vec2 fg = 0.5 * (1.0 + pos.xy);
    bool inside = all(greaterThan(fg, borderSize)) && all(lessThan(fg, 1.0 - borderSize));
    fragColor = inside ? vec4(0.0) : borderColor;
}

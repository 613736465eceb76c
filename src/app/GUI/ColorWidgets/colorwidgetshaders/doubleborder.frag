#version 330 core
layout(location = 0) out vec4 fragColor;

in vec3 pos;

uniform vec2 innerBorderSize;
uniform vec4 innerBorderColor;
uniform vec2 outerBorderSize;
uniform vec4 outerBorderColor;

bool strictlyInside(vec2 fg, vec2 band)
{
    return all(greaterThan(fg, band)) && all(lessThan(fg, 1.0 - band));
}

void main()
{
    vec2 fg = 0.5 * (1.0 + pos.xy);
    if (strictlyInside(fg, outerBorderSize + innerBorderSize))
        fragColor = vec4(0.0);
    else if (strictlyInside(fg, outerBorderSize))
        fragColor = innerBorderColor;
    else
        fragColor = outerBorderColor;
}

#version 330 core
in vec2 texCoord;
out vec4 fragColor;

// Outside code's result made valid premultiplied colour: no colour above its alpha.
uniform sampler2D texture;

void main()
{
    vec4 c = clamp(texelFetch(texture, ivec2(gl_FragCoord.xy), 0), 0.0, 1.0);
    fragColor = vec4(min(c.rgb, c.a), c.a);
}

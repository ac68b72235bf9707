#version 440

// One dot of the ambient layer (see ambientdots.vert): full at its centre, nothing at `size`
// cells from it, optionally hidden toward the item's top edge; premultiplied output.

layout(location = 0) in vec2 local;
layout(location = 1) in float glow;
layout(location = 2) in float fromTop;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float time;
    float intensity;
    float density;
    vec2 resolution;
    vec2 offset;
    vec2 slots;
    float speed;
    float size;
    float strength;
    float alphaWeight;
    float fadeTop;
    vec4 tint;
};

void main()
{
    float e = (1.0 - smoothstep(0.0, size, length(local))) * glow;
    e *= mix(1.0, smoothstep(0.0, 0.6, fromTop), fadeTop);
    float alpha = clamp(e * alphaWeight * intensity, 0.0, 1.0);
    fragColor = vec4(tint.rgb * e * intensity, alpha) * qt_Opacity;
}

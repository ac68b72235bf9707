#version 440

// Frosted glass without a blur of its own: the blurred art behind the panel, mixed toward the
// tint, with a faint sheen at the top, a fixed grain and an anti-aliased rounded outline. Every
// panel samples the one window-wide blurred texture: `area` is the panel's rectangle in it, as
// fractions of the texture (x, y, width, height).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float tintAmount;
    float light;
    float radius;
    vec2 size;
    vec4 tint;
    vec4 area;
};

layout(binding = 1) uniform sampler2D source;

float grainHash(vec2 p)
{
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

void main()
{
    vec2 pos = qt_TexCoord0 * size;
    // "half" is reserved in GLSL.
    vec2 halfSize = size * 0.5;
    vec2 q = abs(pos - halfSize) - (halfSize - radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float mask = clamp(0.5 - d, 0.0, 1.0);

    vec3 bg = texture(source, area.xy + qt_TexCoord0 * area.zw).rgb;
    vec3 c = mix(bg, tint.rgb, tintAmount);
    c += light * (1.0 - smoothstep(0.0, 0.4, qt_TexCoord0.y)) * 0.05;
    c += (grainHash(pos) - 0.5) * 0.012;
    fragColor = vec4(c, 1.0) * mask * qt_Opacity;
}

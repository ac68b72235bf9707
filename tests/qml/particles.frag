#version 440

// The yardstick for the ambient layer's dots: the same particle grid computed for every pixel
// from the pixel's own cell, as one pass over the whole item. Same inputs as the dots' shaders.

layout(location = 0) in vec2 qt_TexCoord0;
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

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

float particles(vec2 uv, float aspect, float t)
{
    vec2 p = vec2(uv.x * aspect, uv.y) * density;
    p.y += t * speed;
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float h = hash(cell);
    if (h < 0.55)
        return 0.0;
    vec2 c = vec2(0.2 + 0.6 * hash(cell + vec2(3.1)), 0.2 + 0.6 * hash(cell + vec2(7.7)));
    c.x += 0.15 * sin(t * (0.6 + h) + h * 40.0);
    float d = length(f - c);
    float flicker = 0.55 + 0.45 * sin(t * (2.0 + 3.0 * h) + h * 90.0);
    return (1.0 - smoothstep(0.0, size, d)) * flicker;
}

void main()
{
    vec2 uv = qt_TexCoord0;
    float aspect = resolution.x / max(resolution.y, 1.0);
    float e = particles(vec2(uv.x, 1.0 - uv.y) + offset, aspect, time) * strength;
    e *= mix(1.0, smoothstep(0.0, 0.6, uv.y), fadeTop);
    float alpha = clamp(e * alphaWeight * intensity, 0.0, 1.0);
    fragColor = vec4(tint.rgb * e * intensity, alpha) * qt_Opacity;
}

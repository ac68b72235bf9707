#version 440

// A slow procedural atmosphere over the art, from noise of position and time only: smoke with
// embers (mode 0) or diagonal neon lines with haze and dust (mode 1). The colour is added to
// the art, which is darkened under it by the alpha (premultiplied output). The soft noise of the
// smoke or the haze comes from the vertex stage (ambient.vert), computed on a coarse grid.

// Built once per look: AMBIENT_MODE 0 draws only the smoke, 1 only the neon lines. A software
// renderer runs both sides of a branch on every pixel, so the look the layer does not show is
// compiled out rather than skipped at run time; `mode` decides only where no look is fixed.
#if defined(AMBIENT_MODE)
#define SMOKE_MODE (AMBIENT_MODE == 0)
#else
#define SMOKE_MODE (mode < 0.5)
#endif

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 1) in float softNoise;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float time;
    float mode;
    float intensity;
    vec2 resolution;
    vec4 colorA;
    vec4 colorB;
};

float hash(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

// One sparse, flickering dot per grid cell; the grid scrolls with t.
float particles(vec2 uv, float aspect, float density, float speed, float size, float t)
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
    vec3 col = vec3(0.0);
    float alpha = 0.0;

    if (SMOKE_MODE) {
        float s = softNoise;
        float low = smoothstep(0.15, 1.0, uv.y);
        float smoke = smoothstep(0.42, 0.95, s) * (0.35 + 0.65 * low);
        col += colorA.rgb * smoke * 0.55;
        alpha += smoke * 0.32;

        vec2 eu = vec2(uv.x, 1.0 - uv.y);
        float e = particles(eu, aspect, 9.0, 0.22, 0.06, time)
                + 0.7 * particles(eu + vec2(0.37), aspect, 15.0, 0.35, 0.05, time * 1.1);
        e *= smoothstep(0.0, 0.6, uv.y);
        col += colorB.rgb * e * 1.6;
        alpha += e * 0.9;
    } else {
        float d = uv.x * aspect * 0.9 + uv.y * 0.55;
        float lines = 0.0;
        for (int i = 0; i < 3; ++i) {
            float fi = float(i);
            float pos = fract(d * (0.8 + 0.35 * fi) - time * (0.015 + 0.007 * fi) + fi * 0.31);
            lines += (1.0 - smoothstep(0.0, 0.012, abs(pos - 0.5))) * (0.5 + 0.5 * sin(time * 0.7 + fi * 2.0));
        }
        lines *= smoothstep(0.0, 0.5, uv.y) * 0.6;
        vec3 neon = mix(colorA.rgb, colorB.rgb, 0.5 + 0.5 * sin(d * 3.0 + time * 0.2));
        col += neon * lines;
        alpha += lines * 0.55;

        float haze = softNoise;
        float hz = smoothstep(0.5, 0.95, haze) * 0.25;
        col += colorB.rgb * hz * 0.5;
        alpha += hz * 0.2;

        vec2 du = vec2(uv.x, 1.0 - uv.y);
        float dust = particles(du, aspect, 22.0, 0.05, 0.04, time) * 0.6;
        col += mix(colorA.rgb, vec3(1.0), 0.4) * dust;
        alpha += dust * 0.5;
    }

    alpha = clamp(alpha * intensity, 0.0, 1.0);
    fragColor = vec4(col * intensity, alpha) * qt_Opacity;
}

// The material record that the scene, every display entity and the add-on pass by pointer: a colour
// and a highlight colour, RGBA floats from 0 to 1. A null material pointer means the scene's default
// material.
#pragma once

struct kvuMaterial {
    // A material made without a source.
    kvuMaterial() : m_color{0.6f, 0.2f, 1.0f, 1.0f}, m_highlight{1.0f, 0.0f, 0.0f, 1.0f} {}

    void SetColor(const float* rgba) {
        for (int i = 0; i < 4; ++i)
            m_color[i] = rgba[i];
    }
    void SetHighlightColor(const float* rgba) {
        for (int i = 0; i < 4; ++i)
            m_highlight[i] = rgba[i];
    }

    float m_color[4];
    float m_highlight[4];
};

#pragma once

// The view of a scene on a surface: an offset in scene units and a scale.

namespace brivo::draw {

struct PointVue {
    double x = 0;
    double y = 0;
};

struct VueDraw {
    double dx = 0;
    double dy = 0;
    double echelle = 1;

    [[nodiscard]] PointVue versEcran(PointVue p) const
    {
        return {(p.x + dx) * echelle, (p.y + dy) * echelle};
    }
    [[nodiscard]] PointVue versScene(PointVue q) const
    {
        return {q.x / echelle - dx, q.y / echelle - dy};
    }
};

}  // namespace brivo::draw

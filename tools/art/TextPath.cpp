// textpath: one line of text in a TrueType font as SVG path data.
//
//   textpath FONT.ttf SIZE CENTRE_X BASELINE_Y TEXT...
//
// prints a <path d="..."/> whose glyph outlines are SIZE pixels tall (the font's em), centred
// horizontally on CENTRE_X with their baseline at BASELINE_Y, in SVG's y-down coordinates. The
// caller adds fill and stroke attributes by editing the element's end.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Pen {
    std::string d;
    double x0 = 0, y0 = 0, scale = 1;
    void point(const FT_Vector* v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f %.1f", x0 + v->x * scale, y0 - v->y * scale);
        d += buf;
    }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* p = static_cast<Pen*>(user);
    if (!p->d.empty() && p->d.back() != 'Z')
        p->d += "Z";
    p->d += "M";
    p->point(to);
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* p = static_cast<Pen*>(user);
    p->d += "L";
    p->point(to);
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* p = static_cast<Pen*>(user);
    p->d += "Q";
    p->point(control);
    p->d += " ";
    p->point(to);
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* p = static_cast<Pen*>(user);
    p->d += "C";
    p->point(c1);
    p->d += " ";
    p->point(c2);
    p->d += " ";
    p->point(to);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: textpath FONT.ttf SIZE CENTRE_X BASELINE_Y TEXT...\n");
        return 2;
    }
    std::string text;
    for (int i = 5; i < argc; ++i) {
        if (i > 5)
            text += ' ';
        text += argv[i];
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "textpath: cannot open %s\n", argv[1]);
        return 1;
    }
    const double size = std::atof(argv[2]);
    const double scale = size / face->units_per_EM;
    // The width first, so that the line can be centred.
    double width = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE))
            continue;
        width += face->glyph->advance.x * scale;
    }
    Pen pen;
    pen.scale = scale;
    pen.x0 = std::atof(argv[3]) - width / 2;
    pen.y0 = std::atof(argv[4]);
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE))
            continue;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &pen);
            if (!pen.d.empty() && pen.d.back() != 'Z')
                pen.d += "Z";
        }
        pen.x0 += face->glyph->advance.x * scale;
    }
    std::printf("<path d=\"%s\"/>\n", pen.d.c_str());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}

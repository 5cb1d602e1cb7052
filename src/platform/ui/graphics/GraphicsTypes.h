#pragma once

// The drawing libraries' handle types, declared as those libraries declare them (opaque structs), so
// the platform's headers can name them without pulling in Cairo, Pango, HarfBuzz and GLib. Sources
// that call the libraries include their headers themselves.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoAttrShape PangoAttrShape;

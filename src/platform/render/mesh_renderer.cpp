/*
 * Loads a triangle mesh from JSON and draws it through the draw context. Loading fills a local
 * mesh, checks it and then moves it into the component. Drawing lets a subclass refresh the mesh
 * first, then picks a texture size to suit the screen, builds screen-space vertices and hands them
 * over with the indices.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/node.h"

namespace mnau::platform {

// The keys are optional, and while one is read its name is added to ctx.field, so "mesh" becomes
// "mesh.uvs" for the codec.
void MeshRenderer::load_mesh(MeshRenderer& r, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("expected {\"positions\": ..., \"indices\": ...}, got " + j.dump());
  Mesh m;
  auto get = [&](const char* key, auto& out) {
    if (!j.contains(key)) return;
    std::string outer = ctx.field;
    ctx.field = outer + "." + key;
    FieldCodec<std::decay_t<decltype(out)>>::load(out, j[key], ctx);
    ctx.field = outer;
  };
  get("positions", m.positions);
  get("uvs", m.uvs);
  get("colors", m.colors);
  get("indices", m.indices);
  if (!m.uvs.empty() && m.uvs.size() != m.positions.size()) ctx.fail("uvs and positions differ in count");
  if (!m.colors.empty() && m.colors.size() != m.positions.size())
    ctx.fail("colors and positions differ in count");
  if (m.indices.size() % 3 != 0) ctx.fail("indices must come in threes (a triangle list)");
  for (int i : m.indices)
    if (i < 0 || static_cast<size_t>(i) >= m.positions.size())
      ctx.fail("index " + std::to_string(i) + " outside the " + std::to_string(m.positions.size()) +
               " positions");
  r.mesh = std::move(m);
}

void MeshRenderer::draw(DrawContext& ctx) {
  refresh_mesh();
  draw_mesh(ctx, mesh, texture);
}

void MeshRenderer::draw_mesh(DrawContext& ctx, const Mesh& m, const Sprite& tex) {
  if (m.empty() || tint.a <= 0) return;
  Affine2 s = ctx.view().to_screen * node().world_matrix();
  TexturePtr t;
  if (!tex.empty()) {
    // Art follows the screen: texture_pixels is meant for a 1080-line screen.
    AssetUse use{{}, type_info().name + ".texture", &node()};
    Vec2 nat = ctx.textures().natural_size(tex.path, use);
    // A 2160-line screen doubles 256 to 512 pixels, while the floor of 0.25 keeps a tiny screen
    // from asking for less than 64.
    float longest = texture_pixels * std::max(0.25f, ctx.screen_size().y / 1080.0f);
    int w = 0, h = 0;
    if (nat.x >= nat.y)
      w = art_pixel_size(longest);
    else
      h = art_pixel_size(longest);
    t = ctx.textures().art(tex.path, w, h, use);
    if (!t) return;  // being made: no untextured stand-in
  }
  Color base = tint;
  // Dropping the texture here also turns has_uv off below, so the triangles go out untextured in
  // tint times mean colour; the picture's own alpha is left out.
  if (t && plain_on_software && ctx.software()) {
    Color avg = t->average_color();
    base = {base.r * avg.r, base.g * avg.g, base.b * avg.b, base.a};
    t = nullptr;
  }
  bool has_uv = t && m.uvs.size() == m.positions.size();
  bool has_color = m.colors.size() == m.positions.size();
  const RectF& r = tex.region;
  vertices_.resize(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Color c = base;
    if (has_color) c = {c.r * m.colors[i].r, c.g * m.colors[i].g, c.b * m.colors[i].b, c.a * m.colors[i].a};
    Vec2 uv = has_uv ? Vec2{r.x + m.uvs[i].x * r.w, r.y + m.uvs[i].y * r.h} : Vec2{};
    vertices_[i] = Vertex(s.apply(m.positions[i]), c, uv);
  }
  size_t valid = m.indices.size() - m.indices.size() % 3;
  // A mesh filled by a subclass need not have passed load_mesh's checks, so the indices are tested
  // again before they reach the draw call.
  for (size_t i = 0; i < valid; ++i)
    if (m.indices[i] < 0 || static_cast<size_t>(m.indices[i]) >= m.positions.size())
      return;  // broken mesh: skip
  ctx.draw_geometry(has_uv ? t.get() : nullptr, vertices_, std::span<const int>(m.indices.data(), valid));
}

}  // namespace mnau::platform

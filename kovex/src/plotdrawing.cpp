// Plots of a drawing's model space: its entities drawn for a plot, their
// traits resolved through the drawing's layers and line types.
#include <map>

#include "entitydraw.h"
#include "kovex/plot.h"

namespace kovex {

namespace {

// The drawing's layers and line types, each looked up once.
class DatabaseStyles final : public PlotStyles {
 public:
  explicit DatabaseStyles(KvDbDatabase& database) : database_(database) {}

  KvCmColor layerColor(const KvDbObjectId& layer) const override { return Layer(layer).color; }
  int32_t layerLineWeight(const KvDbObjectId& layer) const override { return Layer(layer).weight; }
  KvDbObjectId layerLineType(const KvDbObjectId& layer) const override { return Layer(layer).lineType; }
  LineTypeKind lineTypeKind(const KvDbObjectId& lineType) const override {
    if (lineType.isNull()) return LineTypeKind::kContinuous;
    if (lineType == database_.byLayerLinetype()) return LineTypeKind::kByLayer;
    if (lineType == database_.byBlockLinetype()) return LineTypeKind::kByBlock;
    return Pattern(lineType).empty() ? LineTypeKind::kContinuous : LineTypeKind::kPattern;
  }
  std::vector<double> lineTypePattern(const KvDbObjectId& lineType) const override { return Pattern(lineType); }
  double globalLineTypeScale() const override { return database_.ltscale(); }

 private:
  struct LayerStyle {
    KvCmColor color = KvCmColor::fromIndex(7);
    int32_t weight = kKvGiLineWeightByDefault;
    KvDbObjectId lineType;
  };

  const LayerStyle& Layer(const KvDbObjectId& id) const {
    const auto found = layers_.find(id);
    if (found != layers_.end()) return found->second;
    LayerStyle style;
    KvDbLayerTableRecord* layer = nullptr;
    if (kvdbOpenObject(layer, id, Kv::kForRead) == Kv::eOk) {
      style = {layer->color(), layer->lineWeight(), layer->linetypeObjectId()};
      layer->close();
    }
    return layers_.emplace(id, style).first->second;
  }

  const std::vector<double>& Pattern(const KvDbObjectId& id) const {
    const auto found = patterns_.find(id);
    if (found != patterns_.end()) return found->second;
    std::vector<double> dashes;
    KvDbLinetypeTableRecord* lineType = nullptr;
    if (kvdbOpenObject(lineType, id, Kv::kForRead) == Kv::eOk) {
      for (int32_t i = 0; i < lineType->numDashes(); ++i) dashes.push_back(lineType->dashLengthAt(i));
      lineType->close();
    }
    return patterns_.emplace(id, std::move(dashes)).first->second;
  }

  KvDbDatabase& database_;
  mutable std::map<KvDbObjectId, LayerStyle> layers_;
  mutable std::map<KvDbObjectId, std::vector<double>> patterns_;
};

}  // namespace

PlotResult PlotDrawing(KvDbDatabase& database, const std::u16string& path) {
  const std::vector<KvDbObjectId> order = DrawOrder(database.modelSpaceId());
  const DatabaseStyles styles(database);
  return Plot(
      [&](GiRecording& recording) {
        recording.accept = [](KvGiDrawable&, const GiTraits& traits) { return LayerShows(traits.layer); };
        for (const KvDbObjectId& id : order) {
          KvDbEntity* entity = nullptr;
          if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
          const bool go = recording.drawEntity(*entity);
          entity->close();
          if (!go) break;
        }
      },
      styles, path, &database);
}

}  // namespace kovex

/*
 * Fills a types registry with makers, one LoadableMakers record per kind, and routes the terrain
 * gradients' colour tables through the same registry. The model makers and the gradient callbacks
 * keep the registry's address, so it must outlive their use. InstallLoadableMakers has to run
 * before a gradient asks for a table, because the table's maker is set there.
 */
#include "engine/world/LoadableMakers.h"

#include <utility>

#include "engine/models/building/BuildingParser.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "engine/models/readers/x/XParser.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/models/types/TextType.h"
#include "engine/models/types/TypeMakers.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/render/gfx/GraphicsManager.h"

// Reads the global at each call, so parsers given this function also see a graphics manager
// created or replaced after the makers were installed.
tParserServices CurrentParserServices() { return ParserServicesOf(g_pGraphicsManager); }

void InstallLoadableMakers(CLomixTypesManager& registry) {
  // Label texts and font atlases, from label descriptions.
  LoadableMakers text;
  text.byLabel = &MakeTextType;
  registry.SetMakers(LOADABLE_TEXT, std::move(text));
  LoadableMakers font;
  font.byLabel = &MakeFontType;
  registry.SetMakers(LOADABLE_FONT, std::move(font));
  // Composite images, frame images and borders.
  InstallImageTypeMakers(&registry);
  // Pseudo-colour tables, by caption.
  LoadableMakers tables;
  tables.byPath = [](const char* caption) -> CLomixLoadable* { return new CPesadu(caption); };
  registry.SetMakers(kLoadablePseudoColours, std::move(tables));
  // Model readers by file name: DirectX and OpenFlight models and their packages.
  LoadableMakers models;
  CLomixTypesManager* types = &registry;
  // The file name alone picks the reader, X tested before FLT; null when neither accepts it.
  models.byName = [types](const char* folder, const char* name, int) -> CLomixLoadable* {
    if (CXParser::IsXFileName(name)) return new CXParser(folder, name, types);
    if (CFLTParser::IsFltFileName(name)) return new CFLTParser(folder, name, types, &CurrentParserServices);
    return nullptr;
  };
  // Building mesh builders: new and never shared.
  models.unshared = [types]() -> CLomixLoadable* { return new CBuildingParser(types, &CurrentParserServices); };
  registry.SetMakers(LOADABLE_MODEL, std::move(models));
}

void InstallPseudoColourTables(CLomixTypesManager& registry) {
  CLomixTypesManager* r = &registry;
  // The cast yields null for a null or differently typed loadable. Both callbacks hold the raw
  // pointer, so the table registry must be reset before the registry is deleted.
  CTerrainGrad::SetTableRegistry(
      {[r](const char* caption) { return dynamic_cast<CPesadu*>(r->CreateType(caption, kLoadablePseudoColours)); },
       [r](CPesadu* table) {
         if (table != nullptr) r->Release(table);
       }});
}

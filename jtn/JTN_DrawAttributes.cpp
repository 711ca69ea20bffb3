/*
 * Fills a component's display attributes through SetElementAttributes, refusing a null target with
 * -1.
 */
#include "jtn/JTN_DrawAttributes.h"

#include "viz/VIZ_Draw.h"

int32_t SetJunctionComponentAttributes(EntityAttribDetails* attributes, CorvaldCadEntity* junction,
                                       int32_t componentId) {
  if (!attributes) return -1;
  SetElementAttributes(attributes, junction, componentId);
  return 1;
}

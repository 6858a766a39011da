// The scenes' 2D backdrops (`bg` hooks) and foreground props (`stage` hooks), by the names the
// scene table uses. The canvas helpers are in paint.js, the festive backdrops in festive.js, the
// sport scenes' depth-styled backdrops in depth.js and the props in props.js.
import { bgHoli, bgRoom, bgStage, bgKitchen } from './festive.js';
import { bg3DArchery, bg3DDarts, bg3DFootball, bg3DSnow, bg3DQuarry, bg3DCabin } from './depth.js';
import {
  stageArchery, stageOche, stageGoal, stageFence, stageStump, stageHoli, stageSofa, stageTheatre,
} from './props.js';

export const BG = {
  bg3DArchery, bg3DDarts, bg3DFootball, bg3DSnow, bg3DQuarry,
  bg3DCabin, bgHoli, bgRoom, bgStage, bgKitchen,
};
export const STAGE = {
  stageArchery, stageOche, stageGoal, stageFence, stageStump,
  stageHoli, stageSofa, stageTheatre,
};

// The scenes' 2D backdrops (`bg` hooks) and foreground props (`stage` hooks), by the names the
// scene table uses. Not built yet: each draws nothing.
const none = () => {};
export const BG = {
  bg3DArchery: none, bg3DDarts: none, bg3DFootball: none, bg3DSnow: none, bg3DQuarry: none,
  bg3DCabin: none, bgHoli: none, bgRoom: none, bgStage: none, bgKitchen: none,
};
export const STAGE = {
  stageArchery: none, stageOche: none, stageGoal: none, stageFence: none, stageStump: none,
  stageHoli: none, stageSofa: none, stageTheatre: none,
};

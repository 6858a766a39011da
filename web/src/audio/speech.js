// The target's voice and the commentator's speech output. Not built yet: silent.

/** The order in which the settings button steps through the commentator voices. */
export const CVOICE_ORDER = ['robo', 'female', 'phone', 'off'];

/** The names the settings button shows for them. */
export const CVOICE_NAME = { robo: 'Indian male', female: 'Indian female', phone: 'Phone voice', off: 'Off' };

export function speak(text) {}

/** Plays a commentator clip of the voice pack. Not built yet: nothing is heard. */
export function playVO(key, prio) {}

/** Device speech for the commentator. Not built yet: never takes the line. */
export function phoneSpeak(text, langs, prio) {
  return false;
}

// Live commentary. Not built yet: events raise nothing.

/** The order in which the settings button steps through the commentary languages. */
export const COMM_ORDER = ['hindi', 'punjabi', 'en', 'off'];

/** The names the settings button shows for them. */
export const COMM_NAME = { hindi: 'Hindi', punjabi: 'Punjabi', en: 'English', off: 'Off' };

export function comment(ev, vars) {}

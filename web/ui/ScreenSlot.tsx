// A named, empty place in the frame where a screen is mounted. The screen's own module takes the
// place over; until then the frame keeps its layout without pretending to have content.

export function ScreenSlot({ name, class: className = 'screen-slot' }: { name: string; class?: string }) {
  return <div class={className} data-screen={name} />;
}

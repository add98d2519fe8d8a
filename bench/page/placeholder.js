// A gauge that cannot be shown (its module missing, failed or not drawable):
// a crossed red frame over its box with its label in the middle, as the
// bench's panel pictures show it.

export function paintPlaceholder(context, width, height, lines) {
  const lineWidth = Math.min(Math.max(Math.min(width, height) / 100, 1), 3);
  context.save();
  context.fillStyle = 'rgba(89, 10, 10, 0.55)';
  context.fillRect(0, 0, width, height);
  context.strokeStyle = 'rgb(217, 38, 38)';
  context.lineWidth = lineWidth;
  context.strokeRect(lineWidth / 2, lineWidth / 2, width - lineWidth, height - lineWidth);
  context.beginPath();
  context.moveTo(0, 0);
  context.lineTo(width, height);
  context.moveTo(width, 0);
  context.lineTo(0, height);
  context.stroke();

  const size = Math.min(Math.max(Math.min(height / 8, width / 14), 7), 18);
  context.font = `${size}px "DejaVu Sans", sans-serif`;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  const shown = lines.filter(Boolean);
  const lineHeight = size * 1.25;
  const textWidth = Math.min(width - 8, Math.max(...shown.map((line) => context.measureText(line).width)));
  const top = height / 2 - (shown.length * lineHeight) / 2;
  context.fillStyle = 'rgba(26, 5, 5, 0.85)';
  context.fillRect((width - textWidth) / 2 - 3, top - 2, textWidth + 6, shown.length * lineHeight + 4);
  context.fillStyle = 'rgb(255, 224, 224)';
  shown.forEach((line, index) => {
    context.fillText(line, width / 2, top + (index + 0.5) * lineHeight, width - 8);
  });
  context.restore();
}
